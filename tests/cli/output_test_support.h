// Helpers of the tests of where the commands write: running the executable as another user, under a
// time limit or with file-system faults, and a small parameter file to render.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "generators/generators.h"
#include "support/file_tree.h"

extern char** environ;

namespace korvane::output_support {

namespace fs = std::filesystem;
using cli_support::CommandOutcome;
using cli_support::Quoted;
using support::ReadBytes;
using support::ScratchDirectory;
using namespace support::tree;

// The ordinary user the tests become when they run as root.
constexpr uid_t OrdinaryUser = 65534;   // nobody
constexpr gid_t OrdinaryGroup = 65534;  // nogroup

inline std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A default Swing element: a short sound whose WAV is some 30 kB.
inline SoundDocument SwingDocument(int32_t start = 10) {
  SoundDocument document;
  AddElement(document, Swing, start, 120);
  ApplyKindDefaults(document, 0);
  return document;
}

inline std::string SaveSwing(const ScratchDirectory& directory, const std::string& name) {
  const std::string path = directory.File(name);
  EXPECT_EQ(WriteParameterFile(SwingDocument(), path), SaveResult::Written);
  return path;
}

// Runs the executable with arguments from the directory `where`, so that relative names mean what
// they mean to a user there. prefix is put before the executable (a time limit, another user, an
// environment) and the time limit keeps a command that waits from stalling the suite.
inline CommandOutcome RunIn(const std::string& where, const std::vector<std::string>& arguments,
                            const ScratchDirectory& logs, const std::vector<std::string>& prefix = {}) {
  std::string command = "cd " + Quoted(where) + " && exec timeout -s KILL 60";
  for (const std::string& part : prefix)
    command += " " + Quoted(part);
  command += " " + Quoted(KORVANE_EXECUTABLE);
  for (const std::string& argument : arguments)
    command += " " + Quoted(argument);
  return cli_support::RunProgram("sh", {"-c", command}, logs);
}

inline std::vector<std::string> AsOrdinaryUser() {
  return {"setpriv", "--reuid=" + std::to_string(OrdinaryUser), "--regid=" + std::to_string(OrdinaryGroup),
          "--clear-groups"};
}

// The environment that preloads the file-system faults into the executable. AddressSanitizer wants
// to be the first library loaded; the shim comes first on purpose.
inline std::vector<std::string> WithWriteFault(const std::string& fault) {
  return {"env", "LD_PRELOAD=" + std::string(KORVANE_WRITE_FAULTS), "KORVANE_WRITE_FAULT=" + fault,
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

inline bool RunningAsRoot() {
  return geteuid() == 0;
}

// Root can become the ordinary user, and that user can reach and run the executable.
inline bool CanRunAsOrdinaryUser(const ScratchDirectory& logs) {
  if (!RunningAsRoot())
    return false;
  return RunIn("/", {"--version"}, logs, AsOrdinaryUser()).status == 0;
}

// Hands a scratch directory to the ordinary user, so that it may create files in it.
inline void GiveToOrdinaryUser(const fs::path& directory) {
  ASSERT_EQ(chown(directory.c_str(), OrdinaryUser, OrdinaryGroup), 0);
}

}  // namespace korvane::output_support
