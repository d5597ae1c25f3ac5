// The preset library: designed attack sounds, each a plain parameter file with a one-line description,
// grouped by category. The files live under presets/<category>/<name>.krva; presets/index.txt names
// the categories and describes every preset, in the order they are listed. The build compiles both
// into the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "document/sound_document.h"

namespace korvane {

struct EmbeddedPresetFile {
  const char* path;  // relative to presets/: "index.txt" or "<category>/<name>.krva"
  const uint8_t* bytes;
  std::size_t size;
};
// Every file the build embedded, index.txt first.
const EmbeddedPresetFile* EmbeddedPresetFiles(std::size_t& count);

struct PresetCategory {
  std::string folder;  // the directory under presets/, e.g. "blades"
  std::string title;   // what a listing shows, e.g. "Blades and swings"
};

struct Preset {
  std::string name;      // what a designer types: "sword-heavy"
  std::string category;  // its category's folder
  std::string description;
  std::vector<uint8_t> bytes;  // the parameter file
};

struct PresetLibrary {
  std::vector<PresetCategory> categories;  // in index order
  std::vector<Preset> presets;             // in index order, so grouped by category
};

// Reads an index: "#" starts a comment line; "[folder] Title" opens a category; every other non-blank
// line is "name  description" of a preset in the category above it. The presets come without bytes.
// False, with the line and reason in `problem`, for a line that fits none of these or a name used twice.
bool ParsePresetIndex(const std::string& text, PresetLibrary& library, std::string& problem);

// The presets built into the program, parsed once.
const PresetLibrary& BuiltInPresets();

// Null when no preset has this name.
const Preset* FindPreset(const PresetLibrary& library, const std::string& name);

// Where a preset's file lies under presets/.
std::string PresetFilePath(const Preset& preset);

// Opens the preset as the document, replacing what it held, under the name `stem` (its next save
// writes stem + ".krva"); the preset itself is never written.
LoadResult OpenPreset(SoundDocument& document, const Preset& preset, const std::string& stem);

// The stem a preset opened by name takes: the working directory followed by the preset's name, so a
// save lands where the designer started the program.
std::string PresetStemInWorkingDirectory(const Preset& preset);

}  // namespace korvane
