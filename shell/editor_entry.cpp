// The entry of korvane-editor.so (shell/editor_library.h).
#include "shell/editor_app.h"
#include "shell/editor_library.h"

extern "C" __attribute__((visibility("default"))) int KorvaneRunEditor(int argc, char** argv) {
  return korvane::RunEditor(argc, argv);
}
