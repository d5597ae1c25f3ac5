/*
 * Builds the outcome of a write from a default WriteResult, so whatever a builder leaves alone
 * stays false, 0 or empty, and words a failure from its reason.
 */
#include "files/write_result.h"

#include <cstring>

namespace korvane {

WriteResult WriteSucceeded() {
  WriteResult result;
  result.written = true;
  return result;
}

WriteResult WriteFailed(int systemError) {
  WriteResult result;
  result.systemError = systemError;
  result.reason = std::strerror(systemError);
  return result;
}

WriteResult WriteRefused(const std::string& reason) {
  WriteResult result;
  result.reason = reason;
  return result;
}

std::string DescribeWriteFailure(const WriteResult& result) {
  return "cannot be written (" + result.reason + ")";
}

}  // namespace korvane
