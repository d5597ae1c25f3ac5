// Checks of the rules the fast path's threads keep to (who may start a run, which segment's turn a
// range is at, how far a ring may be filled). Compiled in where KORVANE_CHECKS is defined, as the
// sanitizer builds and debug builds define it; every other build leaves them out, so they cost the
// fast path nothing.
#pragma once

namespace korvane {

// Names the broken rule and where it is written on standard error, then aborts.
[[noreturn]] void BreakRule(const char* rule, const char* file, int line);

}  // namespace korvane

#if defined(KORVANE_CHECKS)
#define KORVANE_RULE(rule) ((rule) ? static_cast<void>(0) : ::korvane::BreakRule(#rule, __FILE__, __LINE__))
#else
#define KORVANE_RULE(rule) static_cast<void>(0)
#endif
