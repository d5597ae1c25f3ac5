/*
 * Keeps settings as a map of strings, filled from lines of name=value text and written back as
 * such lines. LoadSettings records the path that SetSettingOn later writes to, and SettingOn
 * answers from the map alone without touching the file. Each change writes the whole map again, so
 * names nobody asks for survive it, while lines that did not parse are gone.
 */
#include "editor/settings.h"

#include <filesystem>
#include <span>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

constexpr std::size_t LargestSettingsBytes = 64 * 1024;  // far beyond any settings file

// Splits at the first equals sign, so a value may hold more of them: "a=b=c" gives a the value
// "b=c". Spaces are kept, and a repeated name takes its last value.
void ParseLine(EditorSettings& settings, const std::string& line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos || equals == 0)
    return;
  settings.values[line.substr(0, equals)] = line.substr(equals + 1);
}

}  // namespace

std::string SettingsFile(const char* xdgConfigHome, const char* home) {
  // A relative or empty directory counts as unset: "conf" here with a home of "/home/u" gives
  // "/home/u/.config/korvane/editor.conf".
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    return std::string(xdgConfigHome) + "/korvane/editor.conf";
  if (home && home[0] == '/')
    return std::string(home) + "/.config/korvane/editor.conf";
  return "";
}

void LoadSettings(EditorSettings& settings, const std::string& path) {
  // Drops whatever was held before, and keeps the path even if the read then fails, so that a
  // later change can still be written.
  settings = EditorSettings{path, {}};
  if (path.empty())
    return;
  std::vector<uint8_t> bytes;
  ReadFailure failure;
  if (ReadFileBytes(path, LargestSettingsBytes, bytes, failure) != ReadStatus::Read)
    return;
  std::string line;
  for (const uint8_t byte : bytes) {
    if (byte == '\n') {
      ParseLine(settings, line);
      line.clear();
    } else if (byte != '\r') {
      line += static_cast<char>(byte);
    }
  }
  // The last line may lack its newline. After a final newline this line is empty, which ParseLine
  // ignores.
  ParseLine(settings, line);
}

bool SettingOn(const EditorSettings& settings, const std::string& name) {
  return SettingOn(settings, name, false);
}

bool SettingOn(const EditorSettings& settings, const std::string& name, bool whenUnset) {
  const auto found = settings.values.find(name);
  // Only exactly "1" and "0" count: a value such as "yes" gives whenUnset.
  if (found == settings.values.end() || (found->second != "1" && found->second != "0"))
    return whenUnset;
  return found->second == "1";
}

bool SetSettingOn(EditorSettings& settings, const std::string& name, bool on) {
  settings.values[name] = on ? "1" : "0";
  if (settings.path.empty())
    return false;
  // The error is dropped because the write's own result decides what is returned.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(settings.path).parent_path(), ignored);
  std::string text;
  for (const auto& [key, value] : settings.values)
    text += key + "=" + value + "\n";
  OutputOptions options;
  options.waitForReader = false;
  const WriteResult written = WriteOutputFile(
      settings.path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      options);
  return written.written;
}

}  // namespace korvane
