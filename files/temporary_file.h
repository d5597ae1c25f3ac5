// The temporary files that whole-file replacements are written into: created beside their target under
// a name of ours, ".NAME.korvane-tmp-PID-XXXXXX", removed when SIGINT, SIGTERM or SIGHUP ends the
// program while one is being written (files/signal_cleanup.h), and swept by a later write to the same
// target when a SIGKILL or a crash left one behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace korvane {

// Creates a new, empty temporary file beside the file `target` of the opened folder, opened for writing
// with these permissions (under the umask), and arms its removal at a terminating signal. Returns its
// descriptor and its name in the folder, or -1 with the errno in systemError. The folder must stay open
// until the temporary is forgotten.
int CreateTemporaryBeside(int folder, const std::string& target, mode_t permissions,
                          std::string& temporaryName, int& systemError);

// Ends the signal-time removal of a temporary that was renamed or unlinked.
void ForgetTemporary(int folder, const std::string& temporaryName);

// Removes the temporaries of the file `target` of the opened folder that a killed writer left: only
// files named by our pattern for this very target, owned by this user, and either older than a minute
// or made by a process that no longer exists. Anything else in the folder is never touched.
void RemoveStaleTemporaries(int folder, const std::string& target);

// The part of a temporary's name before the process number: ".NAME.korvane-tmp-", with NAME cut short
// enough that the whole name fits the file system's limit.
std::string TemporaryNamePrefix(const std::string& targetFileName);

}  // namespace korvane
