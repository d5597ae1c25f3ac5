// The document as a file of the user's: which file it is, saving it under its name or a new one,
// opening another, and quitting with work that no file holds. A file the user did not open is never
// written over: work without a file of its own (a new composition, an opened preset) takes a free name
// in its folder when the name it would take is in use.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

struct EditorSession;
struct Preset;

struct DocumentFileState {
  // The stem names a file the user opened or saved; false for a new composition and an opened preset.
  bool ownFile = false;
  // When a quit was refused for unsaved work, on the clock; −1 when none was. A second quit request
  // within QuitConfirmMilliseconds quits.
  int64_t quitAskedAt = -1;
};

constexpr int QuitConfirmMilliseconds = 5000;

// The stem itself when stem + ".krva" names no file; otherwise stem + "-2", "-3" … the first free one.
std::string FreeStem(const std::string& stem);

// PloF: the document under its stem (asCopy: the "_copy" beside it), with the notice of how it went.
void SaveDocumentFile(EditorSession& session, bool asCopy);
// Save As: the document under path (".krva" added when it has none); it is the document's file from
// then on. False, with the notice of why, when it could not be written.
bool SaveDocumentAs(EditorSession& session, const std::string& path);
// Opens a parameter file in place of the composition (one undo step); false, with a notice, when it
// could not be read.
bool OpenDocumentFile(EditorSession& session, const std::string& path);
// The preset in place of the composition, named after it in the working directory.
void OpenPresetDocument(EditorSession& session, const Preset& preset);

// Alt+F4, the close box and the window manager's close: with unsaved work the first request only says
// so; a second one in the moments after quits.
void RequestQuit(EditorSession& session);

// The title strip's mark of unsaved work, after the document's name, follows the document.
void UpdateUnsavedMark(EditorSession& session);

}  // namespace korvane
