// The entry of korvane-formats.so (formats/formats_table.h).
#include "formats/formats_table.h"

extern "C" __attribute__((visibility("default"))) const korvane::FormatsTable* KorvaneFormatsTable() {
  return &korvane::LinkedFormats();
}
