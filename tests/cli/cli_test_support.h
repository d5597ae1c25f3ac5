// Helpers of the tests that run the real executable: a command runner that keeps the output streams,
// and readers of the WAV files that `korvane render` writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../document/document_test_support.h"

namespace korvane::cli_support {

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct CommandOutcome {
  int status = -1;  // the exit status, -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs `program arguments…` through the shell with both output streams caught in files of `logs`.
inline CommandOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const support::ScratchDirectory& logs) {
  std::string command = Quoted(program);
  for (const std::string& argument : arguments)
    command += " " + Quoted(argument);
  const std::string out = logs.File("stdout"), err = logs.File("stderr");
  command += " >" + Quoted(out) + " 2>" + Quoted(err);
  const int raw = std::system(command.c_str());
  CommandOutcome run;
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto outBytes = support::ReadBytes(out), errBytes = support::ReadBytes(err);
  run.out.assign(outBytes.begin(), outBytes.end());
  run.err.assign(errBytes.begin(), errBytes.end());
  return run;
}

inline CommandOutcome RunKorvane(const std::vector<std::string>& arguments,
                                 const support::ScratchDirectory& logs) {
  return RunProgram(KORVANE_EXECUTABLE, arguments, logs);
}

inline uint32_t U32At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
inline uint16_t U16At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

constexpr std::size_t WavHeaderSize = 44;

// The one header the export writes: 44 bytes, PCM, mono, 44100 Hz, 16-bit, sizes that match the file.
inline ::testing::AssertionResult IsMonoWav44100(const std::vector<uint8_t>& wav) {
  if (wav.size() < WavHeaderSize + 2 || wav.size() % 2 != 0)
    return ::testing::AssertionFailure() << "a file of " << wav.size() << " bytes";
  const std::string tags = std::string(wav.begin(), wav.begin() + 4) +
                           std::string(wav.begin() + 8, wav.begin() + 16) +
                           std::string(wav.begin() + 36, wav.begin() + 40);
  if (tags != "RIFFWAVEfmt data")
    return ::testing::AssertionFailure() << "chunk tags " << tags;
  const uint32_t dataBytes = static_cast<uint32_t>(wav.size() - WavHeaderSize);
  struct Field {
    const char* name;
    uint32_t value, expected;
  };
  const Field fields[] = {
      {"RIFF size", U32At(wav, 4), dataBytes + 36},
      {"format block size", U32At(wav, 16), 16},
      {"format tag", U16At(wav, 20), 1},
      {"channels", U16At(wav, 22), 1},
      {"sample rate", U32At(wav, 24), 44100},
      {"byte rate", U32At(wav, 28), 88200},
      {"frame size", U16At(wav, 32), 2},
      {"bits per sample", U16At(wav, 34), 16},
      {"data size", U32At(wav, 40), dataBytes},
  };
  for (const Field& field : fields) {
    if (field.value != field.expected)
      return ::testing::AssertionFailure() << field.name << " " << field.value << ", not " << field.expected;
  }
  return ::testing::AssertionSuccess();
}

// The samples after the 44-byte header.
inline std::vector<int16_t> WavSamples(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> samples;
  for (std::size_t at = WavHeaderSize; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(U16At(wav, at)));
  return samples;
}

}  // namespace korvane::cli_support
