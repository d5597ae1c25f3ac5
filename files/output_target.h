// Where a write to a name lands. This is the one place that follows an output's links: a rule about
// which links an output may go through belongs here, and the writer acts only on what it returns.
#pragma once

#include <string>

namespace korvane {

// The last name of the chain of links that a name starts, which may not exist yet (a link to a file
// not yet made leads to where that file is to be made), or one of this process's own descriptors
// (a name such as "/dev/stdout" or "/proc/self/fd/1").
struct OutputTarget {
  std::string path;
  int ownDescriptor = -1;
};

// Follows the links one at a time, as the kernel would, a relative one from the directory that holds
// it, and stops at a name that is no link or does not exist. False, with the errno in systemError, when
// a name on the way cannot be looked at or read, and ELOOP after more links than the kernel follows.
bool ResolveOutputTarget(const std::string& path, OutputTarget& target, int& systemError);

}  // namespace korvane
