// Recovery files: written through the one writer a moment after each change, found by the next editor
// when the one that wrote them has ended.
#include "editor/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "document/parameter_file.h"
#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/session.h"
#include "editor/undo.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

constexpr char TrailerMagic[8] = {'K', 'R', 'V', 'A', 'r', 'c', 'v', '1'};
constexpr std::size_t TrailerBytes = 4 + sizeof TrailerMagic;  // the stem's length, then the magic
constexpr std::size_t LongestStem = std::size_t{1} << 16;
// Three full sample blocks, the stem and the trailer fit well inside this.
constexpr std::size_t LargestRecoveryFile = std::size_t{4} << 20;
constexpr const char* FilePrefix = "recovery-";
constexpr const char* FileExtension = ".krva";
constexpr const char* LockExtension = ".lock";
// Changes in quick succession are written together: at most about three writes a second.
constexpr int WriteDelayMilliseconds = 300;
constexpr int OfferMilliseconds = 8000;

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string LockOf(const std::string& recoveryFile) {
  return recoveryFile.substr(0, recoveryFile.size() - std::strlen(FileExtension)) + LockExtension;
}

// Every missing directory of the path is made for its owner alone; the last one must be a directory of
// this user, so that no one else can read the work or plant files in it.
bool MakeOwnDirectory(const std::string& directory) {
  std::string partial;
  for (std::size_t position = 1; position <= directory.size(); ++position) {
    if (position < directory.size() && directory[position] != '/')
      continue;
    partial = directory.substr(0, position);
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  struct stat status {};
  return ::lstat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// The editor that wrote a recovery file holds its lock while it runs; when the lock can be taken, or
// there is none, that editor has ended.
bool WriterHasEnded(const std::string& lock) {
  const int descriptor = ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0)
    return errno == ENOENT;
  const bool free = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  ::close(descriptor);  // lets the lock go again
  return free;
}

std::vector<std::string> FilesLeftBehind(const std::string& directory, const std::string& ownFile) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const std::string path = entry.path().string();
    if (name.rfind(FilePrefix, 0) != 0 || !EndsWith(name, FileExtension) || path == ownFile)
      continue;
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError))
      continue;
    if (WriterHasEnded(LockOf(path)))
      found.emplace_back(entry.last_write_time(entryError), path);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> paths;
  for (auto& file : found)
    paths.push_back(std::move(file.second));
  return paths;
}

void PutLittle32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool RecoveryOn(const EditorSession& session) {
  return !session.recovery.directory.empty();
}

void RemoveOwnFile(RecoveryFiles& files) {
  if (files.ownFileWritten)
    ::unlink(files.ownFile.c_str());
  files.ownFileWritten = false;
}

// The work of an ended editor is this editor's now; once it is safe in this editor's own file (or
// nothing of it is unsaved), the old file and its lock go.
void LetLeftFileGo(EditorSession& session, const std::string& path) {
  KeepRecoveryFile(session);
  if (session.recovery.ownFileWritten || !HasUnsavedChanges(session)) {
    ::unlink(path.c_str());
    ::unlink(LockOf(path).c_str());
  }
}

}  // namespace

bool ReadRecoveryFile(const std::string& path, std::vector<uint8_t>& parameterFile, std::string& stem) {
  std::vector<uint8_t> bytes;
  ReadFailure failure;
  if (ReadFileBytes(path, LargestRecoveryFile, bytes, failure) != ReadStatus::Read)
    return false;
  return SplitRecoveryFile(bytes, parameterFile, stem);
}

std::string RecoveryDirectory(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/korvane";
  if (home && home[0] == '/')
    return std::string(home) + "/.local/state/korvane";
  return "";
}

bool OpenRecoveryFiles(RecoveryFiles& files, const std::string& directory, const std::string& processName) {
  CloseRecoveryFiles(files);
  files = RecoveryFiles{};
  if (directory.empty() || !MakeOwnDirectory(directory))
    return false;
  const std::string ownFile = directory + "/" + FilePrefix + processName + FileExtension;
  const std::string ownLock = LockOf(ownFile);
  const int descriptor = ::open(ownLock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return false;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return false;
  }
  files.directory = directory;
  files.ownFile = ownFile;
  files.ownLock = ownLock;
  files.lockDescriptor = descriptor;
  files.left = FilesLeftBehind(directory, ownFile);
  return true;
}

void CloseRecoveryFiles(RecoveryFiles& files) {
  if (files.lockDescriptor < 0)
    return;
  // A recovery file without its lock is one whose editor has ended, which is what it now is.
  ::unlink(files.ownLock.c_str());
  ::close(files.lockDescriptor);
  files.lockDescriptor = -1;
  files.directory.clear();
}

std::string RecoveryProcessName() {
  return std::to_string(::getpid()) + "-" + std::to_string(static_cast<long long>(std::time(nullptr)));
}

std::vector<uint8_t> RecoveryFileBytes(const SoundDocument& document) {
  std::vector<uint8_t> bytes = ParameterFileBytes(document);
  bytes.insert(bytes.end(), document.stem.begin(), document.stem.end());
  PutLittle32(bytes, static_cast<uint32_t>(document.stem.size()));
  bytes.insert(bytes.end(), TrailerMagic, TrailerMagic + sizeof TrailerMagic);
  return bytes;
}

bool SplitRecoveryFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& parameterFile,
                       std::string& stem) {
  if (bytes.size() < TrailerBytes || std::memcmp(bytes.data() + bytes.size() - sizeof TrailerMagic,
                                                 TrailerMagic, sizeof TrailerMagic) != 0) {
    return false;
  }
  const std::size_t lengthAt = bytes.size() - TrailerBytes;
  uint32_t stemBytes = 0;
  for (int i = 3; i >= 0; --i)
    stemBytes = (stemBytes << 8) | bytes[lengthAt + i];
  if (stemBytes == 0 || stemBytes > LongestStem || stemBytes > lengthAt)
    return false;
  const std::size_t stemAt = lengthAt - stemBytes;
  stem.assign(bytes.begin() + static_cast<std::ptrdiff_t>(stemAt),
              bytes.begin() + static_cast<std::ptrdiff_t>(lengthAt));
  if (stem.find('\0') != std::string::npos)
    return false;
  parameterFile.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(stemAt));
  return true;
}

void RecoveryAfterChange(EditorSession& session) {
  if (!RecoveryOn(session) || IsScheduled(session, TimerId::RecoveryWrite))
    return;
  ScheduleTimer(session, TimerId::RecoveryWrite, WriteDelayMilliseconds);
}

void KeepRecoveryFile(EditorSession& session) {
  CancelTimer(session, TimerId::RecoveryWrite);
  if (!RecoveryOn(session))
    return;
  RecoveryFiles& files = session.recovery;
  if (!HasUnsavedChanges(session)) {
    RemoveOwnFile(files);
    return;
  }
  // Never waits: a FIFO planted under the name would freeze the window.
  OutputOptions options;
  options.waitForReader = false;
  if (WriteOutputFile(files.ownFile, RecoveryFileBytes(session.document), options))
    files.ownFileWritten = true;
}

void OfferRecovery(EditorSession& session) {
  if (!RecoveryOn(session) || session.recovery.left.empty())
    return;
  const std::size_t count = session.recovery.left.size();
  if (count == 1) {
    ShowNotice(session, "Unsaved work found: Ctrl+Shift+R restores it", OfferMilliseconds);
  } else {
    ShowNotice(session, std::to_string(count) + " unsaved works found: Ctrl+Shift+R lists them",
               OfferMilliseconds);
  }
}

bool RestoreRecovery(EditorSession& session, bool initial) {
  const std::vector<std::string>& left = session.recovery.left;
  if (!RecoveryOn(session) || left.empty()) {
    if (!initial)
      ShowNotice(session, "No unsaved work to restore");
    return false;
  }
  return RestoreRecoveryFile(session, left.front(), initial);
}

void DeclineRecovery(EditorSession& session, const std::string& chosen) {
  std::vector<std::string>& left = session.recovery.left;
  const std::string path = chosen;
  const auto found = std::find(left.begin(), left.end(), path);
  if (found == left.end())
    return;
  left.erase(found);
  ::unlink(path.c_str());
  ::unlink(LockOf(path).c_str());
}

bool RestoreRecoveryFile(EditorSession& session, const std::string& chosen, bool initial) {
  SoundDocument& document = session.document;
  const std::string path = chosen;  // chosen may be an entry of `left`, which changes below
  std::vector<std::string>& left = session.recovery.left;
  if (!RecoveryOn(session) || std::find(left.begin(), left.end(), path) == left.end())
    return false;
  std::vector<uint8_t> parameterFile;
  std::string stem;
  if (!ReadRecoveryFile(path, parameterFile, stem) ||
      LoadParameterBytes(document, parameterFile.data(), parameterFile.size(), LoadMode::Replace) !=
          LoadResult::Loaded) {
    // A rejected file changes no element, but the selection is cleared as after a failed load.
    MarkChanged(session, ChangedCanvas | ChangedFrame);
    ShowNotice(session, "Not restored: damaged recovery file");
    return false;
  }
  left.erase(std::find(left.begin(), left.end(), path));
  document.stem = stem;
  ShowDocumentName(session, DocumentNameText(stem));
  ClearCanvasBackground(session.view);
  MarkChanged(session, ChangedCanvas | ChangedFrame);
  if (initial) {
    StartHistory(session);
    MarkDocumentUnsaved(session);
  } else {
    FinishChange(session);
  }
  LetLeftFileGo(session, path);
  ShowNotice(session,
             left.empty() ? "Restored unsaved work" : "Restored unsaved work; Ctrl+Shift+R lists the rest");
  return true;
}

void QuitRecovery(EditorSession& session) {
  if (!RecoveryOn(session))
    return;
  KeepRecoveryFile(session);
  CloseRecoveryFiles(session.recovery);
}

}  // namespace korvane
