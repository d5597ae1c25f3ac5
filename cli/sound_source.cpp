/*
 * Recognises a parameter file by the end of its name and turns its render into an AudioSignal,
 * either cut to the trimmed range or whole.
 */
#include "cli/sound_source.h"

#include <cctype>

#include "cli/rendered_sound.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_export.h"

namespace korvane {

bool IsParameterFileName(const std::string& path) {
  static const char* const Suffix = "krva";
  if (path.size() < 4)
    return false;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[path.size() - 4 + i]);
    if (std::tolower(c) != Suffix[i])
      return false;
  }
  return true;
}

bool RenderSoundSource(const std::string& path, bool trim, AudioSignal& signal, std::string& stem,
                       std::string& reason) {
  signal = AudioSignal{};
  RenderedSound sound;
  if (!RenderParameterFile(path, sound, reason))
    return false;
  stem = sound.stem;
  int first = 0, last = -1;
  // Without a range, `last` stays below `first`, so the loop adds nothing and a trimmed render
  // succeeds with an empty signal; `trim` false replaces either outcome with the whole output.
  if (!FindTrimmedRange(sound.output.data(), first, last)) {
    first = 0;
    last = -1;
  }
  if (!trim) {
    first = 0;
    last = OutputCapacity - 1;
  }
  for (int i = first; i <= last; ++i)
    signal.samples.push_back(sound.output[static_cast<std::size_t>(i)] / SixteenBitFullScale);
  return true;
}

}  // namespace korvane
