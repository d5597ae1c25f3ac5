// The browser build has none of the field's libraries: recordings other than WAV (which the editor
// imports itself) are not read there, and a dropped one leaves the document as it was.
#include "formats/sample_conversion.h"

namespace korvane {

ConversionResult ImportConvertedSample(SoundDocument& /*document*/, const std::string& /*path*/,
                                       double /*fromSeconds*/, ConversionReport& report) {
  report = ConversionReport{};
  report.reason = "only WAV files are imported here";
  return ConversionResult::NotAudio;
}

}  // namespace korvane
