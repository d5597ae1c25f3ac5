// A dropped recording matched on a worker thread while the editor goes on.
#include "editor/match_drop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "document/parameter_file.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/interaction.h"
#include "editor/notices.h"
#include "editor/overlays.h"
#include "editor/session.h"
#include "editor/undo.h"

namespace korvane {

namespace {

// Long enough to outlast the gaps between progress ticks on a busy machine; the next tick renews it.
constexpr int ProgressNoticeMilliseconds = 1000;
constexpr int ResultNoticeMilliseconds = 4000;

bool IsParameterFileName(const std::string& path) {
  constexpr std::string_view ending = "krva";
  if (path.size() < ending.size())
    return false;
  return std::equal(
      ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
      [](char wanted, char seen) { return wanted == std::tolower(static_cast<unsigned char>(seen)); });
}

// The match is named after the recording, in the working directory as a preset opened by name is:
// its first save writes "whoosh-match.krva" there, never beside a library's recordings.
std::string MatchStem(const std::string& path) {
  const std::string name = std::filesystem::path(path).stem().string() + "-match";
  std::error_code failed;
  const std::filesystem::path directory = std::filesystem::current_path(failed);
  return failed ? name : (directory / name).string();
}

std::string ProgressText(const MatchRun& run) {
  const int percent = static_cast<int>(std::floor(100 * std::clamp(run.done.load(), 0.0, 1.0)));
  return "Matching " + run.recordingName + ": " + std::to_string(percent) + " % (Esc stops)";
}

std::string DistanceText(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", distance);
  return text;
}

// The match in place of the document, as one undo step, and played as an opened sound is.
void TakeMatchedDocument(EditorSession& session, MatchRun& run) {
  DocumentNotices* notices = session.document.notices;
  session.document = std::move(run.matched);
  session.document.notices = notices;
  session.interaction.keypad.open = false;  // it edited a column of an element that is gone
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  ShowDocumentName(session, DocumentNameText(session.document.stem));
  FinishChange(session);
  MarkDocumentUnsaved(session);  // no file holds it yet
  PlayAll(session);
}

void FinishMatch(EditorSession& session) {
  std::unique_ptr<MatchRun> run = std::move(session.match);
  run->worker.join();
  const MatchPort::Report& report = run->report;
  switch (report.outcome) {
    case MatchPort::Outcome::Matched:
      TakeMatchedDocument(session, *run);
      ShowNotice(session, "Matched " + run->recordingName + ", distance " + DistanceText(report.distance),
                 ResultNoticeMilliseconds);
      break;
    case MatchPort::Outcome::Refused:
      ShowNotice(session, "Not matched: " + run->recordingName + " " + report.problem,
                 ResultNoticeMilliseconds);
      break;
    case MatchPort::Outcome::Cancelled:
      ShowNotice(session, "Match stopped");
      break;
    case MatchPort::Outcome::Unavailable:
      ShowNotice(session, "No match: " + report.problem, ResultNoticeMilliseconds);
      break;
  }
}

}  // namespace

bool DropAsksForMatch(const EditorSession& session, const std::string& path, bool matchAsked) {
  if (session.ports.match == nullptr || IsParameterFileName(path))
    return false;
  return matchAsked || session.input.keyboard.down[keys::Tab] || session.overlays.help.open;
}

bool MatchRunning(const EditorSession& session) {
  return session.match != nullptr;
}

void StartMatch(EditorSession& session, const std::string& path) {
  if (session.overlays.help.open)
    CloseHelp(session);
  if (MatchRunning(session)) {
    ShowNotice(session, "A match is running (Esc stops it)");
    return;
  }
  auto run = std::make_unique<MatchRun>();
  run->recordingName = FileNameOf(path);
  MatchRun& started = *run;
  MatchPort& port = *session.ports.match;
  const std::string stem = MatchStem(path);
  started.worker = std::thread([&started, &port, path, stem] {
    started.report = port.Match(
        path, EditorMatchSeconds, stem, [&started](double done) { started.done.store(done); }, started.cancel,
        started.matched);
    started.finished.store(true, std::memory_order_release);
  });
  session.match = std::move(run);
  ShowNotice(session, ProgressText(started), ProgressNoticeMilliseconds);
  ScheduleTimer(session, TimerId::MatchProgress, MatchProgressMilliseconds);
}

void CancelMatch(EditorSession& session) {
  if (MatchRunning(session))
    session.match->cancel.store(true);
}

void AdvanceMatch(EditorSession& session) {
  if (!MatchRunning(session))
    return;
  if (session.match->finished.load(std::memory_order_acquire)) {
    FinishMatch(session);
    return;
  }
  ShowNotice(session, ProgressText(*session.match), ProgressNoticeMilliseconds);
  ScheduleTimer(session, TimerId::MatchProgress, MatchProgressMilliseconds);
}

void StopMatch(EditorSession& session) {
  if (!MatchRunning(session))
    return;
  session.match->cancel.store(true);
  session.match->worker.join();
  session.match.reset();
  CancelTimer(session, TimerId::MatchProgress);
}

}  // namespace korvane
