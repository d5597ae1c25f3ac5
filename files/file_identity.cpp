/*
 * Decides whether paths and descriptors lead to one file by comparing device and inode numbers, so
 * hard links and differing spellings of a path match.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

namespace korvane {

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  // stat follows symbolic links, so a link has its target's identity and a dangling one fails.
  if (stat(path.c_str(), &status) != 0)
    return false;
  identity = FileIdentity{status.st_dev, status.st_ino};
  return true;
}

bool IdentifyDescriptor(int descriptor, FileIdentity& identity) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0)
    return false;
  identity = FileIdentity{status.st_dev, status.st_ino};
  return true;
}

bool SameFile(const std::string& first, const std::string& second) {
  FileIdentity a, b;
  // A path that cannot be examined matches nothing, not even itself.
  return IdentifyFile(first, a) && IdentifyFile(second, b) && a == b;
}

bool ReachedByOneOf(const FileIdentity& identity, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    FileIdentity reached;
    // Names that lead nowhere are passed over, and the search goes on.
    if (IdentifyFile(name, reached) && reached == identity)
      return true;
  }
  return false;
}

bool IsOneOf(const std::string& path, const std::vector<std::string>& others) {
  FileIdentity identity;
  return IdentifyFile(path, identity) && ReachedByOneOf(identity, others);
}

}  // namespace korvane
