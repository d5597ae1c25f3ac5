// Encoded audio files in every format the export offers, written through libsndfile into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/audio_signal.h"

namespace korvane {

enum class AudioFormat { Wav, Flac, Ogg, Opus, Mp3 };
// The sample type of WAV and FLAC files; the lossy formats code their own and take Lossy.
enum class SampleDepth { Pcm16, Pcm24, Float32, Lossy };

// "wav", "flac", "ogg", "opus", "mp3": the option value and the usual file extension.
const char* FormatName(AudioFormat format);
// The format a name or a file extension ("wav", "wave", "flac", "ogg", "oga", "opus", "mp3", any case)
// names. False for anything else.
bool FormatFromName(const std::string& name, AudioFormat& format);

bool CarriesDepth(AudioFormat format);  // WAV and FLAC
bool HoldsDepth(AudioFormat format, SampleDepth depth);
// Rates the format's encoder takes, lowest first; empty when it takes every rate of the export.
std::vector<int> RatesOf(AudioFormat format);

// Encodes the signal: integer depths round each sample to the nearest step (a sample that is already a
// whole 16-bit value stays that value) and limit it to the depth's range; float keeps it as it is.
// False with a reason when libsndfile refuses.
bool EncodeAudio(const AudioSignal& signal, AudioFormat format, SampleDepth depth,
                 std::vector<uint8_t>& bytes, std::string& error);

}  // namespace korvane
