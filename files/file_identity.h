// Telling two names of one file apart from two files: what keeps every command from writing over its
// own inputs, by whatever name the output reaches them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane {

// One file, whatever name reaches it: its device and inode number.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a name reaches, links followed. False when there is none.
bool IdentifyFile(const std::string& path, FileIdentity& identity);
bool IdentifyDescriptor(int descriptor, FileIdentity& identity);

// True when both names reach the same existing file.
bool SameFile(const std::string& first, const std::string& second);

// True when one of the names reaches this file. Names that reach nothing reach no file.
bool ReachedByOneOf(const FileIdentity& identity, const std::vector<std::string>& names);

// True when the name reaches the same file as one of the others.
bool IsOneOf(const std::string& path, const std::vector<std::string>& others);

}  // namespace korvane
