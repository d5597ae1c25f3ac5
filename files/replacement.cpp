#include "files/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/descriptor_io.h"
#include "files/temporary_file.h"

namespace korvane {

namespace {

// A replacement is written privately and given the old file's mode only when complete, so nobody
// can open it on the way and keep reading what the old mode would not have shown them.
constexpr mode_t PrivatePermissions = 0600;
// A new file gets what any new file gets under the umask.
constexpr mode_t NewFilePermissions = 0666;
constexpr mode_t PermissionBits = 07777;

// The owner and group first: changing them clears the set-user and set-group bits that the mode
// then puts back. Where the process may not give the file away, it still tries to keep the group.
void KeepOwnerAndMode(int descriptor, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0)
      (void)!fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  (void)!fchmod(descriptor, old.st_mode & PermissionBits);
}

// A rename is only durable once the folder that holds it is on disk too. The folder is held for
// lookups alone; syncing it needs it opened for reading, which a folder the user may not list refuses.
void SyncFolder(int folder) {
  const OwnedDescriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.Descriptor() >= 0)
    (void)fsync(readable.Descriptor());
}

// Fills the temporary, syncs it and gives it the old file's mode and owner; false with the errno of
// the step that failed. The descriptor is closed either way.
bool CompleteTemporary(int descriptor, const struct stat* old, std::span<const uint8_t> bytes,
                       int& systemError) {
  bool complete = WriteAll(descriptor, bytes, Channel::File, systemError);
  if (complete && fsync(descriptor) != 0) {
    complete = false;
    systemError = errno;
  }
  if (complete && old)
    KeepOwnerAndMode(descriptor, *old);
  if (close(descriptor) != 0 && complete) {
    complete = false;
    systemError = errno;
  }
  return complete;
}

}  // namespace

WriteResult ReplaceThroughTemporary(int folder, const std::string& name, const struct stat* old,
                                    std::span<const uint8_t> bytes) {
  RemoveStaleTemporaries(folder, name);
  std::string temporaryName;
  int systemError = 0;
  const int descriptor = CreateTemporaryBeside(folder, name, old ? PrivatePermissions : NewFilePermissions,
                                               temporaryName, systemError);
  if (descriptor < 0)
    return WriteFailed(systemError);

  bool complete = CompleteTemporary(descriptor, old, bytes, systemError);
  if (complete && renameat(folder, temporaryName.c_str(), folder, name.c_str()) != 0) {
    complete = false;
    systemError = errno;
  }
  if (!complete)
    unlinkat(folder, temporaryName.c_str(), 0);
  ForgetTemporary(folder, temporaryName);
  if (!complete)
    return WriteFailed(systemError);
  SyncFolder(folder);
  return WriteSucceeded();
}

}  // namespace korvane
