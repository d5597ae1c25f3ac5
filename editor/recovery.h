// Recovery files: while a document holds work that no saved file holds, the editor keeps it in a file of
// its own under the state directory ($XDG_STATE_HOME/korvane, ~/.local/state/korvane by default), so a
// crash, a kill or a quit without saving loses nothing. Each running editor has its own file and holds
// a lock beside it for as long as it runs; a file whose lock nobody holds belongs to an editor that has
// ended, and the next editor to start offers to restore it (Ctrl+Shift+R).
//
// A recovery file is a parameter file followed by the document's name: the stem's bytes, their count
// as a little-endian uint32 and the eight bytes "KRVArcv1". The parameter file reader ignores bytes
// after the last sample block, so the file also opens as an ordinary parameter file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/sound_document.h"

namespace korvane {

struct EditorSession;

struct RecoveryFiles {
  std::string directory;  // empty: recovery is off
  std::string ownFile;    // this editor's recovery file
  std::string ownLock;
  int lockDescriptor = -1;
  bool ownFileWritten = false;
  // Recovery files of editors that have ended, the newest first.
  std::vector<std::string> left;
};

// The state directory from $XDG_STATE_HOME and $HOME; empty when neither names an absolute directory.
std::string RecoveryDirectory(const char* xdgStateHome, const char* home);

// Creates the directory if needed (only its owner may enter it), takes this editor's lock and finds the
// files that ended editors left. processName tells this editor's files apart from every other one's.
// False, with recovery off, when the directory or the lock cannot be had.
bool OpenRecoveryFiles(RecoveryFiles& files, const std::string& directory, const std::string& processName);
// Releases the lock; the files stay as they are.
void CloseRecoveryFiles(RecoveryFiles& files);
// A name of this process for its files: its process number and the second it started.
std::string RecoveryProcessName();

std::vector<uint8_t> RecoveryFileBytes(const SoundDocument& document);
// Splits a recovery file into its parameter file and its stem; false when it is not one.
bool SplitRecoveryFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& parameterFile,
                       std::string& stem);

// [SECTION] The editor's side

// A change was made: the recovery file follows within a moment.
void RecoveryAfterChange(EditorSession& session);
// Writes the recovery file now, or removes it when every change is saved.
void KeepRecoveryFile(EditorSession& session);
// At start-up: says so in the title strip when ended editors left work behind.
void OfferRecovery(EditorSession& session);
// Replaces the document with the newest work an ended editor left (one undo step) and lets that
// editor's file go; false, with the document unchanged, when there is none or it cannot be read.
// initial: the document is opened with it (--recover) rather than changed by it.
bool RestoreRecovery(EditorSession& session, bool initial = false);
// The same for one of the files ended editors left (one of `left`).
bool RestoreRecoveryFile(EditorSession& session, const std::string& path, bool initial = false);
// The user does not want that work back: its file and its lock go.
void DeclineRecovery(EditorSession& session, const std::string& path);
// A recovery file's parameter file and stem; false when it cannot be read or is none.
bool ReadRecoveryFile(const std::string& path, std::vector<uint8_t>& parameterFile, std::string& stem);
// The editor closes: the recovery file goes when every change is saved, and stays otherwise.
void QuitRecovery(EditorSession& session);

}  // namespace korvane
