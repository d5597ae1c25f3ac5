// Removing the temporaries being written when SIGINT, SIGTERM or SIGHUP ends the program, so that an
// interrupted write leaves the old file and nothing else.
#pragma once

#include <signal.h>

#include <string>

namespace korvane {

// While it lives, this thread is making a temporary file and registering it. It installs the handlers
// (once in the process, and only for the signals that still end the program by default), holds those
// signals back on this thread so none can end the program between the temporary's creation and its
// registration, and makes a handler running on another thread wait until the registration is done.
class MakingTemporary {
 public:
  MakingTemporary();
  ~MakingTemporary();
  MakingTemporary(const MakingTemporary&) = delete;
  MakingTemporary& operator=(const MakingTemporary&) = delete;

 private:
  sigset_t previous_;
};

// Arms the removal of a temporary just created, while a MakingTemporary lives. A temporary that finds
// every slot busy is not armed: it is still removed on every failure, and a later write sweeps it if a
// signal leaves it behind.
// The temporary is the file `name` of the opened folder, which stays open until it is disarmed.
void ArmRemovalAtSignal(int folder, const std::string& name);

// Ends the removal of a temporary that was renamed or unlinked.
void DisarmRemovalAtSignal(int folder, const std::string& name);

}  // namespace korvane
