// A full listing of a directory tree, every file's kind, bytes or link text, mode and owner, to compare
// before and after an operation that must change nothing or only what it names.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../document/document_test_support.h"

namespace korvane::support::tree {

namespace fs = std::filesystem;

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
      const auto bytes = support::ReadBytes(item.path().string());
      entry.content.assign(bytes.begin(), bytes.end());
    } else if (entry.kind == 'l') {
      entry.content = fs::read_symlink(item.path()).string();
    }
    listing[item.path().lexically_relative(root).string()] = entry;
  }
  return listing;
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

}  // namespace korvane::support::tree
