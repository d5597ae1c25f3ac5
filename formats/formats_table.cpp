/*
 * Gathers the library's reading, import, export, analysis and drawing functions into one constant
 * table that all callers share.
 */
#include "formats/formats_table.h"

namespace korvane {

const FormatsTable& LinkedFormats() {
  static const FormatsTable table{ReadAudioHeader, ImportConvertedSample, PrepareExport,
                                  EncodeAudio,     AnalyseSound,          AnalyseAudioFile,
                                  DrawSoundPlot,   PlotAudioFile,         EncodePng};
  return table;
}

}  // namespace korvane
