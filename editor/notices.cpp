// Notices in the title strip, and their texts for the events that have one.
#include "editor/notices.h"

#include <cstdio>
#include <filesystem>

#include "editor/frame.h"
#include "editor/session.h"
#include "files/file_names.h"

namespace korvane {

namespace {

// A double, so that dividing an integer sample count by it keeps the fraction instead of dropping
// to whole seconds.
constexpr double SamplesPerSecond = 44100.0;
constexpr uint16_t FloatFormatTag = 3;
constexpr uint16_t ExtensibleFormatTag = 0xFFFE;

// 18522 samples / 44100 = 0.42, which gives "0.42 s". snprintf bounds the text to the buffer and
// always terminates it.
std::string Seconds(int samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", samples / SamplesPerSecond);
  return text;
}

// What kind of WAV file a refused one is: "24-bit extensible WAV".
std::string RefusedWavKind(ImportResult result, const std::string& path) {
  WavFileFormat format;
  // When the header cannot be read, format is not used and the caller's sentence becomes "Not
  // imported: this WAV is not supported".
  if (!ReadWavFormat(path, format))
    return "this WAV";
  const std::string bits = std::to_string(format.bits) + "-bit ";
  // The refusal reason is tested before the format tag: a file refused for its rate is named by
  // that rate alone, and one refused for its depth by its bits, even if its tag is extensible or
  // floating-point.
  if (result == ImportResult::UnsupportedRate)
    return std::to_string(format.rate) + " Hz WAV";
  if (result == ImportResult::UnsupportedDepth)
    return bits + "WAV";
  if (format.tag == ExtensibleFormatTag)
    return bits + "extensible WAV";
  if (format.tag == FloatFormatTag)
    return bits + "floating-point WAV";
  // What is left is a refusal over the tag where the tag is neither of the two above; the depth is
  // left out here.
  return "compressed WAV";
}

std::string ImportRefusal(ImportResult result, const std::string& path) {
  switch (result) {
    // An empty text means there is nothing to tell, and TellImported then shows no notice.
    case ImportResult::Imported:
      return "";
    case ImportResult::TableFull:
      return FullNotice;
    case ImportResult::CannotOpen:
      return "Not imported: cannot be read";
    case ImportResult::Rejected:
      return "Not imported: not a WAV file";
    case ImportResult::FormatNotFirst:
    case ImportResult::ShortFormatBlock:
    case ImportResult::HeaderEndsEarly:
    case ImportResult::NoDataChunk:
      return "Not imported: damaged WAV file";
    case ImportResult::NotIntegerPcm:
    case ImportResult::UnsupportedDepth:
    case ImportResult::UnsupportedRate:
      // The import result carries no format details, so RefusedWavKind reads them from the file at
      // path again.
      return "Not imported: " + RefusedWavKind(result, path) + " is not supported";
    case ImportResult::OutOfMemory:
      return "Not imported: out of memory";
  }
  // The switch has no default, so a compiler that checks enum switches can point out a new result
  // without a text; such a value would end up here.
  return "Not imported";
}

std::string LoadRefusal(LoadResult result, FileDamage damage, int countBefore) {
  switch (result) {
    case LoadResult::Loaded:
      return "";
    case LoadResult::Merged:
      // Only the count before the load decides: a merge that began with a free slot stays silent.
      return countBefore >= MaxElements ? FullNotice : "";
    case LoadResult::CannotOpen:
      return "Not loaded: cannot be read";
    case LoadResult::NotParameterFile:
      return "Not loaded: not a parameter file";
    case LoadResult::Damaged:
      // damage is looked at for this result alone.
      return damage == FileDamage::OutOfMemory ? "Not loaded: out of memory" : "Not loaded: damaged file";
  }
  return "Not loaded";
}

}  // namespace

// The text is drawn at once and also kept with its flag in the title state; the flag tells
// EndNotice that there is something to take down.
void ShowNotice(EditorSession& session, const std::string& text, int durationMilliseconds) {
  TitleState& title = session.view.title;
  title.noticeShown = true;
  title.notice = text;
  DrawTitleNotice(session, text);
  MarkChanged(session, ChangedScreen);
  ScheduleTimer(session, TimerId::NoticeEnd, durationMilliseconds);
}

void EndNotice(EditorSession& session) {
  TitleState& title = session.view.title;
  // Cancelled before the early return, so the timer is stopped even when no notice is showing, and
  // a repeated call redraws nothing.
  CancelTimer(session, TimerId::NoticeEnd);
  if (!title.noticeShown)
    return;
  title.noticeShown = false;
  // The strip as it was: the name where one was shown, the bare strip where none was yet.
  ClearTitleMessage(session);
  if (title.nameShown)
    DrawDocumentName(session, title.name);
  MarkChanged(session, ChangedScreen);
}

// "sounds/sword.krva" hands "sword.krva" to NameForMessage; a path ending in a separator hands it
// an empty name.
std::string FileNameOf(const std::string& path) {
  return NameForMessage(std::filesystem::path(path).filename().string());
}

void TellSaved(EditorSession& session, const std::string& path, SaveResult result) {
  if (result == SaveResult::Written) {
    ShowNotice(session, "Saved " + FileNameOf(path));
  } else {
    // Every result other than Written gets this text.
    ShowNotice(session, "Not saved: " + FileNameOf(path) + " cannot be written");
  }
}

void TellExported(EditorSession& session, const std::string& path, ExportResult result,
                  const int16_t* output) {
  switch (result) {
    case ExportResult::Written: {
      int first = 0, last = 0;
      FindTrimmedRange(output, first, last);
      // Both ends of the range belong to the sound, hence the + 1: samples 0 to 18521 are 18522
      // samples, "0.42 s". output is read for a written file only.
      ShowNotice(session, "Exported " + FileNameOf(path) + ", " + Seconds(last - first + 1));
      break;
    }
    case ExportResult::Silent:
      // Silence has two causes, told apart by whether anything has been played in this session.
      ShowNotice(session, session.hasPlayed ? "Nothing to export: the sound is silent"
                                            : "Nothing to export: play first");
      break;
    case ExportResult::CannotWrite:
      ShowNotice(session, "Not exported: " + FileNameOf(path) + " cannot be written");
      break;
  }
}

void TellLoaded(EditorSession& session, LoadResult result, FileDamage damage, int countBefore) {
  const std::string refusal = LoadRefusal(result, damage, countBefore);
  // Without a refusal the strip is left alone, including a notice that is already up.
  if (!refusal.empty())
    ShowNotice(session, refusal);
}

void TellConverted(EditorSession& session, ConversionResult result, const ConversionReport& report) {
  char seconds[64];
  switch (result) {
    case ConversionResult::Imported:
      // Only a recording longer than the timeline has something to say: what was kept of it.
      if (report.cut) {
        // With 10 seconds kept of 12.5 this reads "Imported 10.00 s of 12.50 s".
        std::snprintf(seconds, sizeof seconds, "Imported %.2f s of %.2f s", report.keptSeconds,
                      report.fileSeconds);
        ShowNotice(session, seconds);
      }
      break;
    case ConversionResult::TableFull:
      ShowNotice(session, FullNotice);
      break;
    default:
      // All other results share this line, so the conversion has to fill report.reason for each of
      // them.
      ShowNotice(session, "Not imported: " + report.reason);
      break;
  }
}

void TellImported(EditorSession& session, ImportResult result, const std::string& path) {
  // The file must still be at path, since naming an unsupported format opens it again.
  const std::string refusal = ImportRefusal(result, path);
  if (!refusal.empty())
    ShowNotice(session, refusal);
}

}  // namespace korvane
