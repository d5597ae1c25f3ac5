// The editor's own settings, kept between runs in a small text file beside the recovery files (the
// state directory; in the browser the page keeps that directory in its localStorage). One setting a
// line, "name value"; lines the editor does not know are kept as they were, so an older or newer
// editor sharing the directory loses nothing of the other's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvane {

struct EditorSession;

struct EditorSettings {
  bool playOnChange = true;  // every finished change of the document plays the result
  std::vector<std::pair<std::string, std::string>> others;  // lines of settings not known here
};

// The settings from the file's text; a missing or unreadable line keeps the default.
EditorSettings ParseEditorSettings(const std::string& text);
std::string EditorSettingsText(const EditorSettings& settings);

// The settings of the state directory (empty: the defaults, and nothing is ever written).
void LoadEditorSettings(EditorSession& session, const std::string& directory);
// Writes them there now; a failure leaves the file as it was and the setting holds for this run.
void SaveEditorSettings(const EditorSession& session);

}  // namespace korvane
