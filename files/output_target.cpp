#include "files/output_target.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_names.h"

namespace korvane {

namespace {

// The kernel's own limit on links followed in one lookup: a longer chain is a loop.
constexpr int MaxLinkHops = 40;
// More digits than any descriptor number has.
constexpr std::size_t LongestDescriptorDigits = 9;

// The descriptor of this process that a name such as "/proc/self/fd/1" stands for, or -1. Following
// such a link by its text would lead to "pipe:[…]" or to the terminal's name, not to the open file.
int OwnDescriptorNamedBy(const std::string& path) {
  const std::string number = std::filesystem::path(path).filename().string();
  if (!IsDecimalNumber(number) || number.size() > LongestDescriptorDigits)
    return -1;
  char resolved[PATH_MAX];
  if (!realpath(DirectoryHolding(path).c_str(), resolved))
    return -1;
  if (std::string(resolved) != "/proc/" + std::to_string(getpid()) + "/fd")
    return -1;
  return std::stoi(number);
}

bool ReadLinkText(const std::string& path, std::string& text, int& systemError) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      systemError = errno;
      return false;
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool ResolveOutputTarget(const std::string& path, OutputTarget& target, int& systemError) {
  target = OutputTarget{};
  std::string current = path;
  for (int hop = 0; hop <= MaxLinkHops; ++hop) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        systemError = errno;
        return false;
      }
      target.path = current;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      target.path = current;
      return true;
    }
    target.ownDescriptor = OwnDescriptorNamedBy(current);
    if (target.ownDescriptor >= 0)
      return true;
    std::string text;
    if (!ReadLinkText(current, text, systemError))
      return false;
    current = !text.empty() && text[0] == '/' ? text : (DirectoryHolding(current) / text).string();
  }
  systemError = ELOOP;
  return false;
}

}  // namespace korvane
