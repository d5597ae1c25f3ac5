// The lists drawn over the canvas for the document's files: Open (a folder's parameter files and
// folders, and the way to the presets), the preset browser (the categories and each preset's
// description; choosing one plays it), Save As (the folder and the name being typed) and the work that
// ended editors left unsaved. While one is open, keys, typed text and presses reach it and nothing
// beneath it; it is drawn over the presented frame only, so the frame is as it was once it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/layout.h"
#include "editor/surface.h"

namespace korvane {

struct EditorSession;

enum class BrowserMode : uint8_t { Closed, Open, Presets, SaveAs, Recovery };
enum class RowKind : uint8_t { Heading, Parent, Folder, File, PresetsEntry, Preset, RecoveryFile };

struct BrowserRow {
  RowKind kind = RowKind::Heading;
  std::string label;
  std::string detail;  // a preset's description, a recovery file's time
  std::string path;    // a folder's or file's path; a preset's name
};

struct FileBrowser {
  BrowserMode mode = BrowserMode::Closed;
  std::string folder;  // Open and Save As
  std::vector<BrowserRow> rows;
  int chosen = -1;  // a row that is no heading, or −1
  int firstShown = 0;
  std::string typed;
  std::string replaceAsked;  // Save As: the file that a second Enter writes over
  bool releaseSwallowed = false;
  // What the preset browser's plays took the place of: the last sound played and its waveform, put
  // back when it closes without opening the preset last heard.
  bool auditioned = false;
  std::string auditionedPreset;
  std::vector<int16_t> heldOutput;
  Surface heldBackground;
  bool heldHasPlayed = false;
};

// Ctrl+O: the folder of the document's file, or the working directory.
void OpenFileChooser(EditorSession& session);
// Ctrl+Shift+O, or the chooser's first row.
void OpenPresetBrowser(EditorSession& session);
// Ctrl+Shift+S.
void OpenSaveAs(EditorSession& session);
// Ctrl+Shift+R with more than one: every file ended editors left, the newest first.
void OpenRecoveryList(EditorSession& session);
// Esc: closes with nothing opened, and the sound last played is the one before the browser's.
void CloseBrowser(EditorSession& session);
bool BrowserOpen(const EditorSession& session);

void BrowserKeyDown(EditorSession& session, int virtualKey);
void BrowserText(EditorSession& session, const std::string& text);
void BrowserPress(EditorSession& session, int x, int y);

Rect BrowserBox(const EditorSession& session);
// The rows the box has room for.
int BrowserVisibleRows(const EditorSession& session);
void DrawBrowser(const EditorSession& session, Surface& screen);

}  // namespace korvane
