// What became of a write: written, failed with the system's error, or refused by the writer itself.
#pragma once

#include <string>

namespace korvane {

struct WriteResult {
  bool written = false;
  int systemError = 0;  // errno of the step that failed; 0 when the writer refused on its own
  std::string reason;   // what went wrong, for "cannot be written (…)": the system's text or the writer's
  explicit operator bool() const { return written; }
};

WriteResult WriteSucceeded();
// A failed step, with the system's text as the reason.
WriteResult WriteFailed(int systemError);
// A write the writer will not make, whatever the system would allow.
WriteResult WriteRefused(const std::string& reason);

// The message text of a failed write: "cannot be written (reason)".
std::string DescribeWriteFailure(const WriteResult& result);

}  // namespace korvane
