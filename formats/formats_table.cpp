/*
 * Gathers this library's functions into one table, built on the first call.
 */
#include "formats/formats_table.h"

namespace korvane {

const FormatsTable& LinkedFormats() {
  // The entries must follow the field order of FormatsTable.
  static const FormatsTable table{ReadAudioHeader, ReadAudioFile, ImportConvertedSample, PrepareExport,
                                  EncodeAudio,     AnalyseSound,  DrawSoundPlot,         EncodePng};
  return table;
}

}  // namespace korvane
