// The lists over the canvas: their rows, their keys and presses, and their drawing.
#include "editor/file_browser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "document/parameter_file.h"
#include "editor/canvas.h"
#include "editor/document_files.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/notices.h"
#include "editor/overlays.h"
#include "editor/recovery.h"
#include "editor/session.h"
#include "engine/render.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

constexpr int BoxLeftInset = 60;  // from the canvas's left end
constexpr int BoxTop = 26;        // just below the title bar
constexpr int BoxBottomGap = 4;
constexpr int Margin = 8;
constexpr int LineHeight = 14;
// DrawBrowser moves down one LineHeight for each of these even in lists without a name field.
// BrowserPress and BrowserVisibleRows count on that to agree where the first row lies.
constexpr int HeaderLines = 2;  // what the list is, and the name being typed
constexpr int FooterLines = 1;  // its keys
constexpr int IndentWidth = 14;
constexpr int DetailX = 190;  // a preset's description, from the box's text column
constexpr int PageRows = 10;

namespace vk {
constexpr int Backspace = 8, Escape = 27, PageUp = 33, PageDown = 34, End = 35, Home = 36;
constexpr int Up = 38, Down = 40, Delete = 46;
}  // namespace vk

// Headings are only labels. FirstChoice, MoveChoice, ChooseRow and ChooseTyped all ask here, so
// browser.chosen is either -1 or a row that can be acted on.
bool Selectable(const BrowserRow& row) {
  return row.kind != RowKind::Heading;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char holding a UTF-8 byte can be.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsParameterFileName(const std::string& name) {
  const std::string extension = ParameterFileExtension;
  // The strict comparison rejects a name that is nothing but the extension. Case is ignored on
  // both sides, so an extension typed in capitals still counts.
  return name.size() > extension.size() &&
         Lower(name.substr(name.size() - extension.size())) == Lower(extension);
}

// The folder the Open and Save As lists start in: that of the document's name, when it is there.
std::string StartingFolder(const EditorSession& session) {
  // The error_code overloads report failures here instead of throwing, so a document folder that
  // has vanished simply leads to the current folder. A stem without a folder part has an empty
  // parent path and ends there too.
  std::error_code error;
  const fs::path folder = fs::path(session.document.stem).parent_path();
  if (!folder.empty() && fs::is_directory(folder, error))
    return fs::absolute(folder, error).lexically_normal().string();
  return fs::current_path(error).string();
}

// ".." first, then the folders, then the parameter files, each by name; hidden ones are left out.
std::vector<BrowserRow> FolderRows(const std::string& folder, bool filesToo, bool& readable) {
  std::vector<BrowserRow> folders, files;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // Set once, from opening the folder. An error met later ends the loop and keeps the rows
  // gathered so far.
  readable = !error;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    // A separate error_code for each entry keeps one that cannot be examined from ending the loop,
    // which tests `error`. Such an entry is neither a folder nor a regular file and gets no row.
    std::error_code kindError;
    if (entry.is_directory(kindError)) {
      folders.push_back({RowKind::Folder, name + "/", "", entry.path().string()});
    } else if (filesToo && IsParameterFileName(name) && entry.is_regular_file(kindError)) {
      files.push_back({RowKind::File, name, "", entry.path().string()});
    }
  }
  const auto byName = [](const BrowserRow& a, const BrowserRow& b) {
    // Names that differ only in case compare equal once lowered, so the exact spelling breaks the
    // tie: "Bell" comes before "bell". Without it their order after std::sort would be
    // unspecified.
    return Lower(a.label) < Lower(b.label) || (Lower(a.label) == Lower(b.label) && a.label < b.label);
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<BrowserRow> rows;
  // The root's parent_path is the root itself, so the comparison below leaves out "../" there.
  const fs::path parent = fs::path(folder).parent_path();
  if (!parent.empty() && parent != fs::path(folder))
    rows.push_back({RowKind::Parent, "../", "", parent.string()});
  rows.insert(rows.end(), folders.begin(), folders.end());
  rows.insert(rows.end(), files.begin(), files.end());
  return rows;
}

void ChooseRow(EditorSession& session, int row);

// Sets the choice directly instead of through ChooseRow, so opening the preset list does not start
// a sound. Leaves -1 when there is no selectable row.
void FirstChoice(EditorSession& session) {
  FileBrowser& browser = session.browser;
  browser.chosen = -1;
  browser.firstShown = 0;
  for (int i = 0; i < static_cast<int>(browser.rows.size()); ++i) {
    if (Selectable(browser.rows[i])) {
      browser.chosen = i;
      break;
    }
  }
}

// Open and Save As list the folder; a folder that cannot be read keeps the list as it was.
bool ListFolder(EditorSession& session, const std::string& folder) {
  FileBrowser& browser = session.browser;
  bool readable = false;
  // Gathered into a local first, so a failed read returns with the browser's folder, rows and
  // typed name untouched.
  std::vector<BrowserRow> rows = FolderRows(folder, true, readable);
  if (!readable) {
    ShowNotice(session, "Cannot read the folder " + FileNameOf(folder));
    return false;
  }
  // Reads the mode, so Begin must have set it before the first listing. The entry goes in front of
  // "../" and is therefore the first choice in the Open list.
  if (browser.mode == BrowserMode::Open)
    rows.insert(rows.begin(), {RowKind::PresetsEntry, "Presets", "the built-in sounds by category", ""});
  browser.folder = folder;
  browser.rows = std::move(rows);
  // The typed name belonged to the previous folder, and so did any replacement question. A caller
  // that wants a name in the field must set it after this call, as OpenSaveAs does.
  browser.typed.clear();
  browser.replaceAsked.clear();
  FirstChoice(session);
  MarkChanged(session, ChangedScreen);
  return true;
}

// A drag owns the pointer until its release: no list opens over it. False when none opened.
bool Begin(EditorSession& session, BrowserMode mode) {
  const PointerState& pointer = session.input.pointer;
  if (pointer.leftHeld || pointer.rightHeld)
    return false;
  HideTooltip(session);
  if (session.overlays.help.open)
    CloseHelp(session);
  FileBrowser& browser = session.browser;
  // When one list opens from another, closing the old one first puts back any sound held for an
  // audition. It also clears the rows, so references into them do not outlive this call.
  if (browser.mode != BrowserMode::Closed)
    CloseBrowser(session);
  browser.mode = mode;
  browser.rows.clear();
  browser.typed.clear();
  browser.replaceAsked.clear();
  browser.chosen = -1;
  browser.firstShown = 0;
  MarkChanged(session, ChangedScreen);
  return true;
}

// [SECTION] Auditions

const Preset* ChosenPreset(const EditorSession& session) {
  // Rows of the preset list carry the preset's name in `path`, and that is the key looked up here.
  // Null means that no preset row is chosen, or whatever FindPreset gives when it has no match.
  const FileBrowser& browser = session.browser;
  if (browser.chosen < 0 || browser.rows[browser.chosen].kind != RowKind::Preset)
    return nullptr;
  return FindPreset(BuiltInPresets(), browser.rows[browser.chosen].path);
}

// The preset is rendered apart from the document, in the session's engine, and played. The document's
// own renderings stay in its buffers; only its mix is made again at its next play.
void Audition(EditorSession& session, const Preset& preset) {
  FileBrowser& browser = session.browser;
  // Only the first audition since the browser opened takes the copies. Hearing a second and a
  // third preset must not overwrite them, or closing would bring back a preset instead of what was
  // heard before.
  if (!browser.auditioned) {
    browser.auditioned = true;
    browser.heldOutput = session.engine.pcmBuffer;
    browser.heldBackground = session.view.canvasBackground;
    browser.heldHasPlayed = session.hasPlayed;
  }
  SoundDocument trial;
  // A preset that does not load leaves the current sound playing and auditionedPreset unchanged,
  // so ActOnPreset will not take it for the one last heard.
  if (LoadParameterBytes(trial, preset.bytes.data(), preset.bytes.size(), LoadMode::Replace) !=
      LoadResult::Loaded)
    return;
  // Playback stops before the engine is rendered into and starts again only once the new sound is
  // complete. Without a playback device the sound is still rendered and shown.
  PlaybackDevice* playback = session.ports.playback;
  if (playback)
    playback->StopPlayback();
  RenderAndMix(trial, session.engine);
  session.document.mixStale = true;
  browser.auditionedPreset = preset.name;
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  if (playback)
    playback->StartPlayback();
  session.hasPlayed = true;
  FollowPlayback(session);
}

// What was heard before the browser opened is the last sound played again.
void PutBackHeldSound(EditorSession& session) {
  FileBrowser& browser = session.browser;
  if (!browser.auditioned)
    return;
  // Stopped before the buffer is replaced, so the device is not left playing from samples that are
  // being overwritten.
  if (session.ports.playback)
    session.ports.playback->StopPlayback();
  // These are copies and `auditioned` stays set. ForgetHeldSound has to follow, and not precede,
  // this function, since it empties what is restored here.
  session.engine.pcmBuffer = browser.heldOutput;
  session.view.canvasBackground = browser.heldBackground;
  session.hasPlayed = browser.heldHasPlayed;
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

void ForgetHeldSound(FileBrowser& browser) {
  browser.auditioned = false;
  browser.auditionedPreset.clear();
  browser.heldOutput.clear();
  // clear() alone keeps the capacity. This asks for the memory of a whole rendered sound to be
  // given back while the browser is idle.
  browser.heldOutput.shrink_to_fit();
  browser.heldBackground = Surface{};
}

// [SECTION] Choosing and acting

void KeepChosenInView(EditorSession& session) {
  FileBrowser& browser = session.browser;
  // At least one, so that a window too low for any row cannot put firstShown past the chosen row.
  const int visible = std::max(1, BrowserVisibleRows(session));
  if (browser.chosen < 0)
    return;
  // A heading just above the chosen row stays with it.
  int top = browser.chosen;
  if (top > 0 && browser.rows[top - 1].kind == RowKind::Heading)
    --top;
  if (top < browser.firstShown)
    browser.firstShown = top;
  // Tested last, so the chosen row wins over its heading when both do not fit. With 10 visible
  // rows, firstShown 0 and row 15 chosen, the list scrolls to 15 - 10 + 1 = 6 and shows rows 6 to
  // 15.
  if (browser.chosen >= browser.firstShown + visible)
    browser.firstShown = browser.chosen - visible + 1;
}

void ChooseRow(EditorSession& session, int row) {
  FileBrowser& browser = session.browser;
  if (row < 0 || row >= static_cast<int>(browser.rows.size()) || !Selectable(browser.rows[row]))
    return;
  browser.chosen = row;
  // Choosing another row withdraws a pending replacement question, so the next Enter in Save As
  // asks again.
  browser.replaceAsked.clear();
  KeepChosenInView(session);
  MarkChanged(session, ChangedScreen);
  // In the preset list choosing is hearing: keys, type-ahead and presses all come through here and
  // so all play the preset.
  if (browser.mode == BrowserMode::Presets) {
    if (const Preset* preset = ChosenPreset(session))
      Audition(session, *preset);
  }
}

// The next selectable row `steps` away, stopping at either end.
void MoveChoice(EditorSession& session, int steps) {
  const FileBrowser& browser = session.browser;
  const int count = static_cast<int>(browser.rows.size());
  int row = browser.chosen;
  const int direction = steps < 0 ? -1 : 1;
  // Only selectable rows use up a step. With a heading at row 3, one step down from row 2 lands on
  // row 4. If just headings or nothing lie ahead, the last row reached stands, so Home and End may
  // pass the full row count as steps.
  for (int left = std::abs(steps); left > 0;) {
    int next = row + direction;
    while (next >= 0 && next < count && !Selectable(browser.rows[next]))
      next += direction;
    if (next < 0 || next >= count)
      break;
    row = next;
    --left;
  }
  // ChooseRow is called once, after the walk, so a page move in the preset list renders only the
  // preset it ends on. At either end nothing is chosen again and the sound does not restart.
  if (row != browser.chosen)
    ChooseRow(session, row);
}

// The path a typed name means: as it is when absolute, else in the listed folder.
std::string TypedPath(const FileBrowser& browser) {
  const fs::path typed(browser.typed);
  return typed.is_absolute() ? typed.string() : (fs::path(browser.folder) / typed).string();
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

void ActOnOpen(EditorSession& session) {
  FileBrowser& browser = session.browser;
  // Typed text takes precedence over the chosen row. A folder is entered, and anything else is
  // handed to OpenDocumentFile, even when no such file was found.
  if (!browser.typed.empty()) {
    const std::string path = TypedPath(browser);
    if (IsFolder(path)) {
      ListFolder(session, fs::path(path).lexically_normal().string());
      return;
    }
    std::error_code error;
    std::string file = path;
    // The name as typed is tried first. The extension is added only when that is no file and the
    // longer name is one, so "kick" opens the parameter file of that name.
    if (!fs::is_regular_file(file, error) && fs::is_regular_file(file + ParameterFileExtension, error))
      file += ParameterFileExtension;
    // Closing clears the typed name, which is why the path was worked out into a local beforehand.
    CloseBrowser(session);
    OpenDocumentFile(session, file);
    return;
  }
  if (browser.chosen < 0)
    return;
  // A copy, not a reference: CloseBrowser and OpenPresetBrowser empty the rows, and row.path is
  // still needed after the close.
  const BrowserRow row = browser.rows[browser.chosen];
  switch (row.kind) {
    case RowKind::Parent:
    case RowKind::Folder:
      ListFolder(session, row.path);
      break;
    case RowKind::File:
      CloseBrowser(session);
      OpenDocumentFile(session, row.path);
      break;
    case RowKind::PresetsEntry:
      OpenPresetBrowser(session);
      break;
    default:
      break;
  }
}

void ActOnPreset(EditorSession& session) {
  FileBrowser& browser = session.browser;
  const Preset* preset = ChosenPreset(session);
  if (!preset)
    return;
  // The sound last heard is the preset's own when it was the one auditioned: it stays the last played.
  if (browser.auditionedPreset != preset->name)
    PutBackHeldSound(session);
  // With the held copies dropped, the PutBackHeldSound inside CloseBrowser does nothing. Otherwise
  // it would replace the preset's sound, just kept as the last played, with the earlier one.
  ForgetHeldSound(browser);
  CloseBrowser(session);
  OpenPresetDocument(session, *preset);
}

bool IsOwnFile(const EditorSession& session, const std::string& path) {
  // Without a file of its own the document has nothing to match, so an existing file at its name
  // still brings the replacement question. equivalent() compares the files themselves, so
  // different spellings of one path match; on an error it gives false.
  if (!session.file.ownFile)
    return false;
  std::error_code error;
  return fs::equivalent(path, session.document.stem + ParameterFileExtension, error);
}

void ActOnSaveAs(EditorSession& session) {
  FileBrowser& browser = session.browser;
  if (browser.typed.empty()) {
    if (browser.chosen < 0)
      return;
    const BrowserRow row = browser.rows[browser.chosen];
    if (row.kind == RowKind::Parent || row.kind == RowKind::Folder) {
      ListFolder(session, row.path);
    } else if (row.kind == RowKind::File) {
      // Execution goes on below with this name, so the first Enter on an existing file already
      // asks about replacing it, unless it is the document's own.
      browser.typed = row.label;  // a second Enter writes over it, once asked
      MarkChanged(session, ChangedScreen);
    }
    if (row.kind != RowKind::File)
      return;
  }
  std::string path = TypedPath(browser);
  // Checked before the extension is added, so typing a folder's name enters the folder instead of
  // saving a file beside it.
  if (IsFolder(path)) {
    ListFolder(session, fs::path(path).lexically_normal().string());
    return;
  }
  if (!IsParameterFileName(fs::path(path).filename().string()))
    path += ParameterFileExtension;
  std::error_code error;
  // The question is remembered by full path, so a yes counts for that file alone. Typing, erasing,
  // choosing a row or changing folder clears it. Saving over the document's own file needs no
  // question.
  if (fs::is_regular_file(path, error) && !IsOwnFile(session, path) && browser.replaceAsked != path) {
    browser.replaceAsked = path;
    ShowNotice(session, FileNameOf(path) + " exists: Enter again replaces it, Esc keeps it",
               QuitConfirmMilliseconds);
    MarkChanged(session, ChangedScreen);
    return;
  }
  // A save that fails leaves the list open with the name still typed, ready for another try.
  if (SaveDocumentAs(session, path))
    CloseBrowser(session);
}

void ActOnRecovery(EditorSession& session) {
  FileBrowser& browser = session.browser;
  if (browser.chosen < 0)
    return;
  // Copied before CloseBrowser clears the rows it comes from.
  const std::string path = browser.rows[browser.chosen].path;
  CloseBrowser(session);
  RestoreRecoveryFile(session, path);
}

void DeclineChosenRecovery(EditorSession& session) {
  FileBrowser& browser = session.browser;
  if (browser.mode != BrowserMode::Recovery || browser.chosen < 0)
    return;
  DeclineRecovery(session, browser.rows[browser.chosen].path);
  const int was = browser.chosen;
  browser.rows.erase(browser.rows.begin() + was);
  if (browser.rows.empty()) {
    CloseBrowser(session);
    ShowNotice(session, "Unsaved work declined: no recovery file is left");
    return;
  }
  // The next row slides into the freed index, so the index usually stays. When the last of three
  // rows goes, was is 2, two rows are left, and the choice falls back to 1.
  browser.chosen = std::min(was, static_cast<int>(browser.rows.size()) - 1);
  KeepChosenInView(session);
  ShowNotice(session, "Declined and removed");
  MarkChanged(session, ChangedScreen);
}

void Act(EditorSession& session) {
  switch (session.browser.mode) {
    case BrowserMode::Open:
      ActOnOpen(session);
      break;
    case BrowserMode::Presets:
      ActOnPreset(session);
      break;
    case BrowserMode::SaveAs:
      ActOnSaveAs(session);
      break;
    case BrowserMode::Recovery:
      ActOnRecovery(session);
      break;
    case BrowserMode::Closed:
      break;
  }
}

// Type-ahead: the first row whose name begins with what was typed.
void ChooseTyped(EditorSession& session) {
  FileBrowser& browser = session.browser;
  const std::string typed = Lower(browser.typed);
  for (int i = 0; i < static_cast<int>(browser.rows.size()); ++i) {
    const BrowserRow& row = browser.rows[i];
    // Matching ignores case and takes the first hit in list order, so "ki" finds "Kick". "../" is
    // passed over, and no match leaves the choice as it was.
    if (Selectable(row) && row.kind != RowKind::Parent && Lower(row.label).rfind(typed, 0) == 0) {
      // Another letter that still matches the same row must not choose it again, or a preset would
      // restart with each key.
      if (i != browser.chosen)
        ChooseRow(session, i);
      return;
    }
  }
}

// Removes one whole UTF-8 character, not one byte. For "é", bytes C3 A9, A9 is a continuation byte
// so the loop goes on, then C3 is removed and ends it. Empty text stays empty.
void EraseLastCharacter(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80)
      break;  // the first byte of a UTF-8 sequence, or a plain one
  }
}

const char* TitleOf(BrowserMode mode) {
  switch (mode) {
    case BrowserMode::Open:
      return "Open";
    case BrowserMode::Presets:
      return "Presets";
    case BrowserMode::SaveAs:
      return "Save as";
    case BrowserMode::Recovery:
      return "Unsaved work left by editors that ended, newest first";
    case BrowserMode::Closed:
      break;
  }
  return "";
}

const char* KeysOf(BrowserMode mode) {
  switch (mode) {
    case BrowserMode::Open:
      return "Up, Down: choose   Enter: open   type a name   Backspace: folder up   Esc: close";
    case BrowserMode::Presets:
      return "Up, Down: choose and hear   Enter: open   Esc: close";
    case BrowserMode::SaveAs:
      return "type the name   Enter: save   Up, Down: choose (../ is the folder above)   Esc: close";
    case BrowserMode::Recovery:
      return "Up, Down: choose   Enter: restore   Delete: decline (removes it)   Esc: close";
    case BrowserMode::Closed:
      break;
  }
  return "";
}

// Gives local time, like "2024-05-01 13:07", or empty text when the file cannot be examined. The
// result is 16 characters for a four-digit year, well inside the buffer.
std::string ModifiedTime(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return "";
  std::tm local{};
  const std::time_t when = status.st_mtime;
  if (!::localtime_r(&when, &local))
    return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

// [SECTION] Opening and closing

void OpenFileChooser(EditorSession& session) {
  if (!Begin(session, BrowserMode::Open))
    return;
  // The root is the fallback when the starting folder cannot be read, so the list still has
  // somewhere to begin.
  if (!ListFolder(session, StartingFolder(session)))
    ListFolder(session, "/");
}

void OpenPresetBrowser(EditorSession& session) {
  if (!Begin(session, BrowserMode::Presets))
    return;
  FileBrowser& browser = session.browser;
  const PresetLibrary& library = BuiltInPresets();
  for (const PresetCategory& category : library.categories) {
    browser.rows.push_back({RowKind::Heading, category.title, "", ""});
    // Presets keep the library's order within their category. One whose category matches no listed
    // folder gets no row.
    for (const Preset& preset : library.presets) {
      if (preset.category == category.folder)
        browser.rows.push_back({RowKind::Preset, preset.name, preset.description, preset.name});
    }
  }
  FirstChoice(session);
}

void OpenSaveAs(EditorSession& session) {
  if (!Begin(session, BrowserMode::SaveAs))
    return;
  if (!ListFolder(session, StartingFolder(session)))
    ListFolder(session, "/");
  FileBrowser& browser = session.browser;
  // Has to come after ListFolder, which clears the typed name and chooses a row. With no row
  // chosen, Enter saves under the document's present name and Down starts at the first row.
  browser.typed = FileNameOf(session.document.stem + ParameterFileExtension);
  browser.chosen = -1;
}

void OpenRecoveryList(EditorSession& session) {
  if (!Begin(session, BrowserMode::Recovery))
    return;
  FileBrowser& browser = session.browser;
  for (const std::string& path : session.recovery.left) {
    std::vector<uint8_t> parameterFile;
    std::string stem;
    // A file that cannot be read is still listed, so it can be declined and removed from here.
    const bool readable = ReadRecoveryFile(path, parameterFile, stem);
    const std::string name = readable ? DocumentNameText(stem) : "(damaged recovery file)";
    browser.rows.push_back({RowKind::RecoveryFile, ModifiedTime(path) + "  " + name, "", path});
  }
  FirstChoice(session);
}

void CloseBrowser(EditorSession& session) {
  FileBrowser& browser = session.browser;
  // Lets callers close without asking first, and keeps a closed browser from marking the screen
  // changed.
  if (browser.mode == BrowserMode::Closed)
    return;
  // Must run before ForgetHeldSound, which empties the copies it restores. Every way out that
  // keeps an auditioned sound forgets the copies before coming here.
  PutBackHeldSound(session);
  ForgetHeldSound(browser);
  browser.mode = BrowserMode::Closed;
  browser.rows.clear();
  browser.typed.clear();
  browser.replaceAsked.clear();
  MarkChanged(session, ChangedScreen);
}

bool BrowserOpen(const EditorSession& session) {
  return session.browser.mode != BrowserMode::Closed;
}

// [SECTION] Input

void BrowserKeyDown(EditorSession& session, int virtualKey) {
  FileBrowser& browser = session.browser;
  // Worked out before the key is marked as down. Repeats of a held key are not fresh: arrows and
  // paging act on them, while Enter, Escape and Delete do not, so holding Enter cannot ask about a
  // replacement and confirm it in one press.
  const bool fresh =
      virtualKey >= 0 && virtualKey < VirtualKeyCount && !session.input.keyboard.down[virtualKey];
  if (virtualKey >= 0 && virtualKey < VirtualKeyCount)
    session.input.keyboard.down[virtualKey] = true;
  const int visible = std::max(1, BrowserVisibleRows(session));
  switch (virtualKey) {
    case vk::Up:
      MoveChoice(session, -1);
      break;
    case vk::Down:
      MoveChoice(session, 1);
      break;
    case vk::PageUp:
      MoveChoice(session, -std::min(PageRows, visible));
      break;
    case vk::PageDown:
      MoveChoice(session, std::min(PageRows, visible));
      break;
    case vk::Home:
      MoveChoice(session, -static_cast<int>(browser.rows.size()));
      break;
    case vk::End:
      MoveChoice(session, static_cast<int>(browser.rows.size()));
      break;
    case keys::Enter:
      if (fresh)
        Act(session);
      break;
    case vk::Escape:
      if (fresh)
        CloseBrowser(session);
      break;
    case vk::Backspace:
      // Erasing repeats while the key is held, but going up a folder needs a fresh press. Holding
      // Backspace therefore empties the name and stops there.
      if (!browser.typed.empty()) {
        EraseLastCharacter(browser.typed);
        browser.replaceAsked.clear();
        MarkChanged(session, ChangedScreen);
      } else if (fresh && browser.mode == BrowserMode::Open) {
        // Save As keeps its folder: a name erased with one press too many must not move the save.
        const fs::path parent = fs::path(browser.folder).parent_path();
        if (!parent.empty() && parent != fs::path(browser.folder))
          ListFolder(session, parent.string());
      }
      break;
    case vk::Delete:
      if (fresh)
        DeclineChosenRecovery(session);
      break;
    default:
      break;
  }
}

void BrowserText(EditorSession& session, const std::string& text) {
  FileBrowser& browser = session.browser;
  // This list has no name field and no type-ahead.
  if (browser.mode == BrowserMode::Recovery)
    return;
  bool added = false;
  for (const char c : text) {
    // Control characters never make part of a name.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      continue;
    browser.typed += c;
    added = true;
  }
  if (!added)
    return;
  browser.replaceAsked.clear();
  MarkChanged(session, ChangedScreen);
  // In Save As the text is a new name, so matching it against the rows would move the choice for
  // no purpose.
  if (browser.mode != BrowserMode::SaveAs)
    ChooseTyped(session);
}

void BrowserPress(EditorSession& session, int x, int y) {
  FileBrowser& browser = session.browser;
  // Set ahead of the early returns, so it also holds for a press outside the box, which closes the
  // list.
  browser.releaseSwallowed = true;
  const Rect box = BrowserBox(session);
  if (!box.Contains(x, y)) {
    CloseBrowser(session);
    return;
  }
  const int listTop = box.y + Margin + HeaderLines * LineHeight;
  // A press on the title or name line does nothing. The test also keeps the division below from
  // rounding a small negative offset to row 0.
  if (y < listTop)
    return;
  // Rows are LineHeight tall: a press 30 pixels below listTop gives 30 / 14 = 2, the third row
  // shown. The check that follows turns away the footer and the space after the last row.
  const int row = browser.firstShown + (y - listTop) / LineHeight;
  if ((y - listTop) / LineHeight >= BrowserVisibleRows(session) ||
      row >= static_cast<int>(browser.rows.size()))
    return;
  // A first press chooses and a second on the same row acts, like Enter. With a name typed, a
  // press drops the name and chooses the row instead, since Act would go by the name.
  if (row == browser.chosen && browser.typed.empty()) {
    Act(session);
  } else if (Selectable(browser.rows[row])) {
    browser.typed.clear();
    ChooseRow(session, row);
  }
}

// [SECTION] Drawing

Rect BrowserBox(const EditorSession& session) {
  const Layout& layout = session.view.layout;
  const int left = layout.contentX + BoxLeftInset;
  const int width = CanvasWidth - 2 * BoxLeftInset;
  // The box ends at the canvas's lower edge or just above the window's, whichever is higher, so a
  // low window shortens the list.
  const int bottom = std::min(layout.clientHeight - BoxBottomGap, CanvasTop + CanvasHeight);
  return {left, BoxTop, width, bottom - BoxTop};
}

int BrowserVisibleRows(const EditorSession& session) {
  const Rect box = BrowserBox(session);
  // A box 200 pixels high gives (200 - 16) / 14 = 13 lines, less 3 for header and footer: 10 rows.
  // A very low window can make this zero or negative, so callers that scroll or page raise it to
  // at least 1.
  return (box.height - 2 * Margin) / LineHeight - HeaderLines - FooterLines;
}

void DrawBrowser(const EditorSession& session, Surface& screen) {
  TextRenderer* text = session.ports.text;
  const FileBrowser& browser = session.browser;
  if (text == nullptr || browser.mode == BrowserMode::Closed)
    return;
  const Rect box = BrowserBox(session);
  // The second fill, one pixel smaller on each side, leaves the first showing as a thin border.
  FillBox(screen, box.x, box.y, box.width, box.height, greys::TitleStrip);
  FillBox(screen, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);
  const int x = box.x + Margin, width = box.width - 2 * Margin;
  int y = box.y + Margin;

  std::string heading = TitleOf(browser.mode);
  if (browser.mode == BrowserMode::Open || browser.mode == BrowserMode::SaveAs)
    heading += ": " + browser.folder;
  text->DrawText(screen, x, y, heading, greys::TitleText, width);
  y += LineHeight;
  if (browser.mode != BrowserMode::Recovery && browser.mode != BrowserMode::Presets) {
    const std::string field = (browser.mode == BrowserMode::SaveAs ? "Name: " : "Go to: ") + browser.typed;
    text->DrawText(screen, x, y, field, greys::TitleText, width);
    // The caret after the typed text.
    FillBox(screen, x + std::min(width - 1, text->MeasureText(field)) + 1, y, 1, LineHeight - 2,
            greys::TitleText);
  }
  // Advances even when no field was drawn, so the rows start at the listTop that BrowserPress
  // works out.
  y += LineHeight;

  const int visible = BrowserVisibleRows(session);
  for (int i = 0; i < visible; ++i) {
    const int index = browser.firstShown + i;
    if (index >= static_cast<int>(browser.rows.size()))
      break;
    const BrowserRow& row = browser.rows[index];
    // Filled before the label is drawn, so the text lies on top of the highlight.
    if (index == browser.chosen)
      FillBox(screen, box.x + 2, y - 1, box.width - 4, LineHeight, greys::KeyFace);
    const int indent = row.kind == RowKind::Preset ? IndentWidth : 0;
    // A row with a detail gives its label only the space before that column: 190 - 14 - 6 = 170
    // pixels for an indented preset, which leaves a 6 pixel gap.
    const int labelWidth = row.detail.empty() ? width - indent : DetailX - indent - 6;
    text->DrawText(screen, x + indent, y, row.label, greys::TitleText, labelWidth);
    if (!row.detail.empty())
      text->DrawText(screen, x + DetailX, y, row.detail, greys::TitleText, width - DetailX);
    y += LineHeight;
  }
  text->DrawText(screen, x, box.Bottom() - Margin - LineHeight + 2, KeysOf(browser.mode), greys::TitleText,
                 width);
}

}  // namespace korvane
