// The editor's settings that outlive a run (which views are shown): a small text file of name=value
// lines where the desktop keeps a user's settings, or the page's own storage in a browser. Names this
// editor does not know are kept as they are, so an older and a newer editor can share the file.
#pragma once

#include <map>
#include <string>

namespace korvane {

struct EditorSettings {
  std::string path;  // empty: nothing is kept between runs
  std::map<std::string, std::string> values;
};

// $XDG_CONFIG_HOME/korvane/editor.conf, else ~/.config/korvane/editor.conf; empty without either.
std::string SettingsFile(const char* xdgConfigHome, const char* home);

// Reads the file at path (a missing or unreadable one is no settings) and keeps path for the writes.
void LoadSettings(EditorSettings& settings, const std::string& path);
bool SettingOn(const EditorSettings& settings, const std::string& name);
// The same for a switch that is on until the user turns it off.
bool SettingOn(const EditorSettings& settings, const std::string& name, bool whenUnset);
// Sets the value and writes the file whole; false when it could not be written (the value is still
// kept for this run).
bool SetSettingOn(EditorSettings& settings, const std::string& name, bool on);

constexpr const char* UnitsViewSetting = "units-view";
constexpr const char* PlayOnChangeSetting = "play-on-change";  // on until turned off

}  // namespace korvane
