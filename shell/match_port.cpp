/*
 * Runs one match through a table of functions taken from a library that is loaded on demand. Match
 * fetches the table, reads the recording through it, runs the search and turns the result into a
 * document. A step that cannot go on ends the call early with its outcome in the report.
 */
#include "shell/match_port.h"

#include "cli/program_library.h"
#include "match/match_table.h"

namespace korvane {

const MatchTable* LoadedMatchPort::Table(std::string& failure) {
  if (table_ == nullptr) {
    using Entry = const MatchTable* (*)();
    const auto entry = reinterpret_cast<Entry>(
        LoadProgramLibraryEntry(file_.c_str(), fromExecutable_.c_str(), KORVANE_MATCH_ENTRY, failure));
    // A failed load leaves the pointer null, so the next match tries again; a table once found is
    // kept.
    table_ = entry ? entry() : nullptr;
  }
  return table_;
}

MatchPort::Report LoadedMatchPort::Match(const std::string& path, double seconds, const std::string& stem,
                                         const std::function<void(double done)>& progress,
                                         const std::atomic<bool>& cancel, SoundDocument& document) {
  Report report;
  const MatchTable* table = Table(report.problem);
  if (table == nullptr) {
    report.outcome = Outcome::Unavailable;
    return report;
  }
  std::vector<double> recording;
  if (!table->readRecording(path, recording, report.problem)) {
    report.outcome = Outcome::Refused;
    return report;
  }
  MatchOptions options;
  options.seconds = seconds;
  // The search works with the caller's own callback and cancel flag, so both must outlive the
  // matchRecording call.
  options.progress = [&progress](const MatchProgress& reached) { progress(reached.done); };
  options.cancel = &cancel;
  MatchResult result;
  switch (table->matchRecording(recording, options, result)) {
    case MatchStatus::Matched:
      break;
    case MatchStatus::Cancelled:
      report.outcome = Outcome::Cancelled;
      return report;
    case MatchStatus::NothingAllowed:
      report.problem = "no kind may be used";
      report.outcome = Outcome::Unavailable;
      return report;
  }
  // The document is first handed over here, so a refused or cancelled match leaves it as it was.
  if (!table->matchedDocument(result.composition, stem, document)) {
    report.problem = "out of memory";
    report.outcome = Outcome::Unavailable;
    return report;
  }
  report.outcome = Outcome::Matched;
  report.distance = result.distance;
  return report;
}

}  // namespace korvane
