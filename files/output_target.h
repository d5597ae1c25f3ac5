// Where a write to a name lands. This is the one place that follows an output's links: a rule about
// which links an output may go through belongs here, and the writer acts only on what it returns.
#pragma once

#include <string>

#include "files/descriptor_io.h"
#include "files/write_result.h"

namespace korvane {

// The last name of the chain of links that a name starts, held as the folder that holds it, opened,
// and the name inside that folder. The name may not exist yet (a link to a file not yet made leads to
// where that file is to be made). The writer acts relative to the opened folder alone, so nothing on
// the way can be swapped for a link between the checks here and the write. Or one of this process's
// own descriptors (a name such as "/dev/stdout" or "/proc/self/fd/1"), which is written as it stands.
struct OutputTarget {
  OwnedDescriptor folder;
  std::string name;
  int ownDescriptor = -1;
};

// Follows the name one part at a time, as the kernel would, each link from the folder that holds it,
// and stops at a name that is no link or does not exist. A link in a shared folder (sticky and
// writable by everyone, such as /tmp) is followed only when it is the effective user's own or the
// folder owner's, whatever the system's own setting for such links, and no file is ever made through
// a link there that is not the effective user's own. False with the failure: the errno of a name on
// the way that cannot be looked at or read, ELOOP after more links than the kernel follows, or the
// refusal of a link.
bool ResolveOutputTarget(const std::string& path, OutputTarget& target, WriteResult& failure);

}  // namespace korvane
