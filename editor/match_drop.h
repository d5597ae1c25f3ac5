// A dropped recording matched instead of imported: Tab held with the drop, or the drop made while
// the help screen is shown, hands the recording to the shell's match (MatchPort) on a worker thread.
// The title strip tells how far it has come, Escape stops it, and the match replaces the document as
// one undo step and is played.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "document/sound_document.h"
#include "editor/ports.h"

namespace korvane {

struct EditorSession;

// The work the editor gives a match: a few seconds of four processors, quick enough to wait for.
constexpr double EditorMatchSeconds = 10;
// How often the title strip tells the match's progress.
constexpr int MatchProgressMilliseconds = 100;

// A match under way. The worker writes `done` and, last, `finished`; the window's thread reads the
// document and the report only once `finished` is set.
struct MatchRun {
  std::string recordingName;  // the dropped file's name, for the title strip
  std::atomic<bool> cancel{false};
  std::atomic<double> done{0};
  std::atomic<bool> finished{false};
  SoundDocument matched;
  MatchPort::Report report;
  std::thread worker;
};

// Whether a drop of `path` now is to be matched: a match port, a recording (not a parameter file),
// and the match asked for by the shell, Tab held or the help screen shown.
bool DropAsksForMatch(const EditorSession& session, const std::string& path, bool matchAsked);

// Starts matching the recording at `path`; a match already under way is left to run and says so.
void StartMatch(EditorSession& session, const std::string& path);
// Escape: the match under way stops, and the document stays as it is.
void CancelMatch(EditorSession& session);
bool MatchRunning(const EditorSession& session);
// The progress timer: tells the progress, or takes the finished match's result.
void AdvanceMatch(EditorSession& session);
// The session ends: a match under way is stopped and its thread joined.
void StopMatch(EditorSession& session);

}  // namespace korvane
