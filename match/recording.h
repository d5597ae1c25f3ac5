// Reading a recording for a match: any file the converting import reads, its channels summed and its
// rate converted to 44.1 kHz with libsoxr, and refused when a match cannot be made of it.
#pragma once

#include <string>
#include <vector>

namespace korvane {

// Longer files are refused from their header, before they are decoded.
constexpr double LongestRecordingSeconds = 600;

// The recording at MatchRate in `recording`. False, with `problem` saying why in the words of a
// message that follows the file's name ("is damaged: …", "is silent: …"), for a file that cannot be
// read, is no audio, is damaged, lasts too long or holds nothing a match could be made of.
bool ReadMatchRecording(const std::string& path, std::vector<double>& recording, std::string& problem);

}  // namespace korvane
