// The names of the kinds and of what each parameter does, from the table of kinds the editor's
// sliders show.
#include "capi/korvane.h"
#include "document/kinds.h"

namespace {

// KindOf uses the public kind number directly as an index into Kinds, so a count that differs
// between header and table stops the build.
static_assert(KORVANE_KIND_COUNT == korvane::KindCount && KORVANE_PARAM_COUNT == korvane::ParameterSlots,
              "korvane.h counts the kinds and parameters of the table");

// The known-kind test comes before the indexing, so any int may be passed.
const korvane::KindInfo* KindOf(int kind) {
  return korvane::IsKnownKind(kind) ? &korvane::Kinds[kind] : nullptr;
}

// The limit is the kind's own sliderCount: with a count of 5, parameters 0 to 4 have a role and 5
// gives null.
const korvane::ParameterRole* RoleOf(int kind, int param) {
  const korvane::KindInfo* info = KindOf(kind);
  if (!info || param < 0 || param >= info->sliderCount)
    return nullptr;
  return &info->roles[param];
}

}  // namespace

extern "C" {

const char* korvane_kind_name(int kind) {
  const korvane::KindInfo* info = KindOf(kind);
  return info ? info->name : nullptr;
}

int korvane_kind_param_count(int kind) {
  const korvane::KindInfo* info = KindOf(kind);
  // With 0 for an unknown kind, a caller's loop over the parameters simply does not run.
  return info ? info->sliderCount : 0;
}

const char* korvane_param_name(int kind, int param) {
  const korvane::ParameterRole* role = RoleOf(kind, param);
  return role ? role->name : nullptr;
}

const char* korvane_kind_identifier(int kind) {
  const korvane::KindInfo* info = KindOf(kind);
  return info ? info->machineName : nullptr;
}

const char* korvane_param_identifier(int kind, int param) {
  const korvane::ParameterRole* role = RoleOf(kind, param);
  return role ? role->machineName : nullptr;
}

}  // extern "C"
