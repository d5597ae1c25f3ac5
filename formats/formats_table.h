// The work of this library that calls the field's libraries, as one table of functions. A program that
// links this library takes LinkedFormats(); the korvane executable takes the same table from
// korvane-formats.so (cli/formats.h), which it loads only for a command that needs it, so a plain render
// maps neither libsndfile and its codecs nor libsoxr, libebur128, FFTW or libpng.
#pragma once

#include "formats/audio_encoding.h"
#include "formats/audio_reading.h"
#include "formats/png_encoding.h"
#include "formats/sample_conversion.h"
#include "formats/sound_analysis.h"
#include "formats/sound_export.h"
#include "formats/sound_plot.h"

// The one name korvane-formats.so exports: a function with C linkage returning its table.
#define KORVANE_FORMATS_ENTRY "KorvaneFormatsTable"

namespace korvane {

struct FormatsTable {
  decltype(&ReadAudioHeader) readAudioHeader;
  decltype(&ImportConvertedSample) importConvertedSample;
  decltype(&PrepareExport) prepareExport;
  decltype(&EncodeAudio) encodeAudio;
  decltype(&AnalyseSound) analyseSound;
  decltype(&AnalyseAudioFile) analyseAudioFile;
  decltype(&DrawSoundPlot) drawSoundPlot;
  decltype(&PlotAudioFile) plotAudioFile;
  decltype(&EncodePng) encodePng;
};

const FormatsTable& LinkedFormats();

}  // namespace korvane
