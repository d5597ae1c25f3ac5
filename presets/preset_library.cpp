/*
 * Turns the embedded index and parameter files into a searchable list of presets, and opens one of
 * them as the current document. ParsePresetIndex builds categories and presets from text;
 * ReadBuiltInLibrary then attaches the bytes, found through the path that PresetFilePath forms
 * from category and name. BuiltInPresets does this on first use and keeps the result for later
 * calls. OpenPreset works from the attached bytes and reads no file.
 */
#include "presets/preset_library.h"

#include <filesystem>
#include <sstream>

namespace korvane {

namespace {

const char* const IndexFile = "index.txt";

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Applies to folders and preset names alike. Both become parts of a path, so slashes, dots, spaces
// and capitals are refused, as is a leading dash.
bool IsName(const std::string& text) {
  if (text.empty() || text.front() == '-')
    return false;
  for (char c : text) {
    if (!IsNameCharacter(c))
      return false;
  }
  return true;
}

// Dropping \r as well lets an index with Windows line ends parse the same way.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return "";
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "[folder] Title"
bool ParseCategoryLine(const std::string& line, PresetCategory& category) {
  // The caller has checked that the line starts with '['. For "[blades] Blades and swings", close
  // is 7 and the folder is the 6 characters from position 1; "[]" gives an empty folder, which
  // IsName refuses.
  const std::size_t close = line.find(']');
  if (close == std::string::npos)
    return false;
  category.folder = line.substr(1, close - 1);
  category.title = Trimmed(line.substr(close + 1));
  return IsName(category.folder) && !category.title.empty();
}

// "name  description"
bool ParsePresetLine(const std::string& line, Preset& preset) {
  const std::size_t gap = line.find_first_of(" \t");
  if (gap == std::string::npos)
    return false;
  preset.name = line.substr(0, gap);
  preset.description = Trimmed(line.substr(gap));
  return IsName(preset.name) && !preset.description.empty();
}

const EmbeddedPresetFile* FindEmbeddedFile(const std::string& path) {
  std::size_t count = 0;
  const EmbeddedPresetFile* files = EmbeddedPresetFiles(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (path == files[i].path)
      return &files[i];
  }
  return nullptr;
}

// The embedded index with each preset's bytes; a preset whose file the build lacks is left out.
PresetLibrary ReadBuiltInLibrary() {
  PresetLibrary library;
  const EmbeddedPresetFile* index = FindEmbeddedFile(IndexFile);
  std::string problem;
  // An index that is absent or doesn't parse yields an empty library, not the part read before the
  // bad line; the reason in problem is dropped.
  if (!index || !ParsePresetIndex(std::string(reinterpret_cast<const char*>(index->bytes), index->size),
                                  library, problem))
    return PresetLibrary{};
  std::vector<Preset> present;
  for (Preset& preset : library.presets) {
    const EmbeddedPresetFile* file = FindEmbeddedFile(PresetFilePath(preset));
    if (!file)
      continue;
    preset.bytes.assign(file->bytes, file->bytes + file->size);
    present.push_back(std::move(preset));
  }
  library.presets = std::move(present);
  return library;
}

}  // namespace

bool ParsePresetIndex(const std::string& text, PresetLibrary& library, std::string& problem) {
  // Starts afresh, so earlier contents are lost even on failure, when the library holds what came
  // before the bad line.
  library = PresetLibrary{};
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank and comment lines are skipped, so the number matches the line in a text
    // editor.
    ++lineNumber;
    const std::string content = Trimmed(line);
    if (content.empty() || content.front() == '#')
      continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (content.front() == '[') {
      PresetCategory category;
      if (!ParseCategoryLine(content, category)) {
        problem = where + "a category is \"[folder] Title\"";
        return false;
      }
      library.categories.push_back(category);
      continue;
    }
    Preset preset;
    if (library.categories.empty()) {
      problem = where + "a preset before the first category";
      return false;
    }
    if (!ParsePresetLine(content, preset)) {
      problem = where + "a preset is \"name  description\", the name of a-z, 0-9 and -";
      return false;
    }
    // Names must be unique across all categories, since FindPreset searches by name alone.
    if (FindPreset(library, preset.name)) {
      problem = where + "the name " + preset.name + " is used twice";
      return false;
    }
    preset.category = library.categories.back().folder;
    library.presets.push_back(std::move(preset));
  }
  return true;
}

const PresetLibrary& BuiltInPresets() {
  // Built once, on the first call, so pointers FindPreset returns into it stay valid while the
  // program runs.
  static const PresetLibrary library = ReadBuiltInLibrary();
  return library;
}

// The result points into library.presets and is lost when that vector grows or is replaced.
const Preset* FindPreset(const PresetLibrary& library, const std::string& name) {
  for (const Preset& preset : library.presets) {
    if (preset.name == name)
      return &preset;
  }
  return nullptr;
}

std::string PresetFilePath(const Preset& preset) {
  return preset.category + "/" + preset.name + ParameterFileExtension;
}

LoadResult OpenPreset(SoundDocument& document, const Preset& preset, const std::string& stem) {
  const LoadResult result =
      LoadParameterBytes(document, preset.bytes.data(), preset.bytes.size(), LoadMode::Replace);
  // Stem, title and canvas change only after a successful load, so a failed one leaves the name as
  // it was.
  if (result != LoadResult::Loaded)
    return result;
  // Opened as a file of this name would be: the title shows it and the old waveform goes.
  document.stem = stem;
  if (document.notices) {
    document.notices->ShowDocumentName(DocumentNameText(stem));
    document.notices->ClearCanvasBackground();
  }
  return result;
}

std::string PresetStemInWorkingDirectory(const Preset& preset) {
  std::error_code failed;
  const std::filesystem::path directory = std::filesystem::current_path(failed);
  // The error code form reports failure without throwing; the bare name then serves as a relative
  // stem.
  if (failed)
    return preset.name;
  return (directory / preset.name).string();
}

}  // namespace korvane
