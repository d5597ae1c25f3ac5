#include "editor/settings.h"

#include <span>
#include <sstream>

#include "editor/session.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

constexpr const char* FileName = "/settings";
constexpr std::size_t MostSettingsBytes = 1 << 16;
constexpr const char* PlayOnChangeName = "play-on-change";

bool ReadSwitch(const std::string& value, bool& result) {
  if (value == "on" || value == "off") {
    result = value == "on";
    return true;
  }
  return false;
}

}  // namespace

EditorSettings ParseEditorSettings(const std::string& text) {
  EditorSettings settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0)
      continue;
    const std::string name = line.substr(0, space), value = line.substr(space + 1);
    if (name == PlayOnChangeName) {
      ReadSwitch(value, settings.playOnChange);
    } else {
      settings.others.emplace_back(name, value);
    }
  }
  return settings;
}

std::string EditorSettingsText(const EditorSettings& settings) {
  std::string text = std::string(PlayOnChangeName) + (settings.playOnChange ? " on\n" : " off\n");
  for (const auto& [name, value] : settings.others)
    text += name + " " + value + "\n";
  return text;
}

void LoadEditorSettings(EditorSession& session, const std::string& directory) {
  session.settingsDirectory = directory;
  session.settings = EditorSettings{};
  if (directory.empty())
    return;
  std::vector<uint8_t> bytes;
  ReadFailure failure;
  if (ReadFileBytes(directory + FileName, MostSettingsBytes, bytes, failure) == ReadStatus::Read)
    session.settings = ParseEditorSettings(std::string(bytes.begin(), bytes.end()));
}

void SaveEditorSettings(const EditorSession& session) {
  if (session.settingsDirectory.empty())
    return;
  const std::string text = EditorSettingsText(session.settings);
  OutputOptions options;
  options.waitForReader = false;
  WriteOutputFile(session.settingsDirectory + FileName,
                  std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
}

}  // namespace korvane
