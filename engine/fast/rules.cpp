/*
 * Prints the failed condition with its place, then aborts, so callers never resume.
 */
#include "engine/fast/rules.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {

void BreakRule(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fast path rule broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace korvane
