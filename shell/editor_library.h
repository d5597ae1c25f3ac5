// The editor lives in a library of its own, korvane-editor.so, that the korvane executable loads only
// when it starts the editor: the headless commands (render, import, info …) never map SDL, its audio
// libraries or the font renderer, and start as fast as a small program does.
#pragma once

// The one name the library exports: RunEditor (shell/editor_app.h) with C linkage, so the executable
// finds it by this name.
#define KORVANE_EDITOR_ENTRY "KorvaneRunEditor"

namespace korvane {

// Loads the editor's library from where it lies beside the executable (the build tree) or where the
// install puts it, and runs the editor. The paths come from the executable's own place only, never
// from the environment. Returns the exit status: 1, with one line on standard error, when the library
// cannot be loaded.
int RunEditorFromLibrary(int argc, char** argv);

}  // namespace korvane
