// Helpers of the tests of where the commands write: a full listing of a directory tree (every file's
// kind, bytes or link text, mode and owner) to compare before and after, running the executable as
// another user, under a time limit or with file-system faults, and a small parameter file to render.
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
#include "document/parameter_file.h"
#include "generators/generators.h"

extern char** environ;

namespace korvane::output_support {

namespace fs = std::filesystem;
using cli_support::CommandOutcome;
using cli_support::Quoted;
using support::ReadBytes;
using support::ScratchDirectory;

// The ordinary user the tests become when they run as root.
constexpr uid_t OrdinaryUser = 65534;   // nobody
constexpr gid_t OrdinaryGroup = 65534;  // nogroup

struct Entry {
  char kind = '?';  // f regular, l link, d directory, p FIFO, s socket, c character device, b block device
  std::string content;  // a file's bytes, a link's text
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  bool operator==(const Entry&) const = default;
};

inline void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.kind << " mode " << std::oct << (entry.mode & 07777) << std::dec << " " << entry.owner << ":"
       << entry.group << " " << entry.content.size() << " bytes";
  if (entry.kind == 'l')
    *out << " -> " << entry.content;
}

inline char KindLetter(mode_t mode) {
  if (S_ISREG(mode))
    return 'f';
  if (S_ISLNK(mode))
    return 'l';
  if (S_ISDIR(mode))
    return 'd';
  if (S_ISFIFO(mode))
    return 'p';
  if (S_ISSOCK(mode))
    return 's';
  if (S_ISCHR(mode))
    return 'c';
  return S_ISBLK(mode) ? 'b' : '?';
}

// Every name under root (relative), with what it is and holds. Nothing is followed or opened but
// regular files.
using Listing = std::map<std::string, Entry>;

inline Listing ListTree(const fs::path& root) {
  Listing listing;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    if (lstat(item.path().c_str(), &status) != 0)
      continue;
    Entry entry{KindLetter(status.st_mode), "", status.st_mode & 07777, status.st_uid, status.st_gid};
    if (entry.kind == 'f') {
      const auto bytes = ReadBytes(item.path().string());
      entry.content.assign(bytes.begin(), bytes.end());
    } else if (entry.kind == 'l') {
      entry.content = fs::read_symlink(item.path()).string();
    }
    listing[item.path().lexically_relative(root).string()] = entry;
  }
  return listing;
}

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

// The temporary names left in a listing.
inline std::vector<std::string> Temporaries(const Listing& listing) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : listing) {
    if (name.find(".korvane-tmp-") != std::string::npos)
      names.push_back(name);
  }
  return names;
}

}  // namespace korvane::output_support
