// Saving, opening and quitting, as the user's files are concerned.
#include "editor/document_files.h"

#include <filesystem>
#include <system_error>

#include "document/parameter_file.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/recovery.h"
#include "editor/session.h"
#include "editor/undo.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

// A regular file (or a link to one) holds someone's work; a directory or a special file under the
// name is left to the writer, which refuses or writes through it as it always does.
void ShowName(EditorSession& session) {
  ShowDocumentName(session, DocumentNameText(session.document.stem));
}

void AfterSaved(EditorSession& session) {
  session.file.ownFile = true;
  MarkDocumentSaved(session);
  RecoveryAfterChange(session);  // the recovery file goes: the file holds the work now
  session.view.title.unsavedMark = false;
  ShowName(session);
}

std::string WithExtension(const std::string& path) {
  const std::string extension = ParameterFileExtension;
  const bool has = path.size() >= extension.size() &&
                   path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
  return has ? path : path + extension;
}

}  // namespace

// A name another file holds. A link is not counted: where it may be followed, and where it is refused,
// is the writer's to say, so a planted link is refused as it is for every save.
bool TakenByAFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(fs::path(path), error));
}

std::string FreeStem(const std::string& stem) {
  if (!TakenByAFile(stem + ParameterFileExtension))
    return stem;
  for (int number = 2;; ++number) {
    const std::string candidate = stem + "-" + std::to_string(number);
    if (!TakenByAFile(candidate + ParameterFileExtension))
      return candidate;
  }
}

void SaveDocumentFile(EditorSession& session, bool asCopy) {
  SoundDocument& document = session.document;
  std::string taken;
  if (!asCopy && !session.file.ownFile) {
    const std::string free = FreeStem(document.stem);
    if (free != document.stem) {
      taken = FileNameOf(document.stem + ParameterFileExtension);
      document.stem = free;
    }
  }
  const std::string path = document.stem + (asCopy ? "_copy" : "") + ParameterFileExtension;
  const SaveResult result = SaveParameterFile(document, asCopy);
  if (result == SaveResult::Written && !asCopy)
    AfterSaved(session);
  if (result == SaveResult::Written && !taken.empty()) {
    ShowNotice(session, "Saved " + FileNameOf(path) + ": " + taken + " is another file, kept as it is");
  } else {
    TellSaved(session, path, result);
  }
}

bool SaveDocumentAs(EditorSession& session, const std::string& path) {
  SoundDocument& document = session.document;
  const std::string target = WithExtension(path);
  const std::string stemBefore = document.stem;
  document.stem = StemOfPath(target);
  const SaveResult result = SaveParameterFile(document, false);
  if (result != SaveResult::Written) {
    document.stem = stemBefore;
    TellSaved(session, target, result);
    return false;
  }
  AfterSaved(session);
  TellSaved(session, target, result);
  return true;
}

bool OpenDocumentFile(EditorSession& session, const std::string& path) {
  SoundDocument& document = session.document;
  LoadDetail detail;
  const int countBefore = document.count;
  const LoadResult loaded = LoadParameterFile(document, path, LoadMode::Replace, &detail);
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  if (loaded != LoadResult::Loaded) {
    TellLoaded(session, loaded, detail.damage, countBefore);
    return false;
  }
  FinishChange(session);
  MarkDocumentSaved(session);
  session.file.ownFile = true;
  ShowNotice(session, "Opened " + FileNameOf(path));
  return true;
}

void OpenPresetDocument(EditorSession& session, const Preset& preset) {
  if (OpenPreset(session.document, preset, PresetStemInWorkingDirectory(preset)) != LoadResult::Loaded)
    return;
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  FinishChange(session);
  // Nothing of it is unsaved until it is changed; its first save finds it a free name.
  MarkDocumentSaved(session);
  session.file.ownFile = false;
  ShowNotice(session, "Opened the preset " + preset.name);
}

void RequestQuit(EditorSession& session) {
  if (!HasUnsavedChanges(session)) {
    session.running = false;
    return;
  }
  const int64_t now =
      session.ports.clock ? session.ports.clock->NowMilliseconds() : SteadyClockMilliseconds();
  DocumentFileState& file = session.file;
  if (file.quitAskedAt >= 0 && now - file.quitAskedAt <= QuitConfirmMilliseconds) {
    session.running = false;
    return;
  }
  file.quitAskedAt = now;
  ShowNotice(session, "Unsaved changes: Alt+F4 or the close box again quits, PloF saves",
             QuitConfirmMilliseconds);
}

void UpdateUnsavedMark(EditorSession& session) {
  TitleState& title = session.view.title;
  const bool unsaved = HasUnsavedChanges(session);
  // A document without a name yet shows one once there is work to save under it.
  const bool nameWanted = unsaved && !title.nameShown && !session.document.stem.empty();
  if (unsaved == title.unsavedMark && !nameWanted)
    return;
  title.unsavedMark = unsaved;
  if (nameWanted) {
    title.nameShown = true;
    title.name = DocumentNameText(session.document.stem);
  }
  if (!title.nameShown || title.noticeShown)
    return;  // the notice's end draws the name with its mark
  DrawDocumentName(session, title.name);
  MarkChanged(session, ChangedScreen);
}

}  // namespace korvane
