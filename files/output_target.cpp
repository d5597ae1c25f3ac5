#include "files/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "files/file_names.h"

namespace korvane {

namespace {

// The kernel's own limit on links followed in one lookup: a longer chain is a loop.
constexpr int MaxLinkHops = 40;
// More digits than any descriptor number has.
constexpr std::size_t LongestDescriptorDigits = 9;

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A shared folder: sticky and writable by everyone.
const char* const RefusedSharedLink =
    "it goes through another user's link in a shared folder such as /tmp; such links are never followed";
const char* const RefusedCreationThroughSharedLink =
    "it goes through another user's link in a shared folder such as /tmp to a file that does not exist; "
    "no file is made that way";

// The parts of a name between its slashes, in order, and whether it ends in a slash (then it must
// name a folder).
struct NameParts {
  std::deque<std::string> parts;
  bool endsInSlash = false;
};

NameParts SplitName(const std::string& name) {
  NameParts split;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t slash = name.find('/', at);
    const std::size_t end = slash == std::string::npos ? name.size() : slash;
    if (end > at)
      split.parts.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  split.endsInSlash = !name.empty() && name.back() == '/';
  return split;
}

// A folder where anyone may make a name but only its owner may remove another's: the kind of folder
// (/tmp, /var/tmp, /dev/shm) where another user may plant a link under a name someone will write.
bool IsSharedFolder(const struct stat& folder) {
  return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool IsOwnLink(const struct stat& link) {
  return link.st_uid == geteuid();
}

// The kernel's rule for links in shared folders: such a link is followed only by its owner, or when
// the folder's owner made it (who could change the folder's names at will anyway).
bool MayFollow(const struct stat& folder, const struct stat& link) {
  return !IsSharedFolder(folder) || IsOwnLink(link) || link.st_uid == folder.st_uid;
}

// True when the folder is this process's own /proc/PID/fd, whose links name its open descriptors.
// Following such a link by its text would lead to "pipe:[…]" or to the terminal's name, not to the open
// file.
bool IsOwnDescriptorFolder(int folder) {
  char text[PATH_MAX];
  const std::string opened = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = readlink(opened.c_str(), text, sizeof text - 1);
  if (length < 0)
    return false;
  return std::string(text, static_cast<std::size_t>(length)) == "/proc/" + std::to_string(getpid()) + "/fd";
}

bool ReadLinkText(int folder, const std::string& name, std::string& text, int& systemError) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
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

// One lookup in progress: the folder reached so far and the parts of the name still to follow.
class Lookup {
 public:
  bool Start(const std::string& path, WriteResult& failure) {
    pending_ = SplitName(path);
    return StartAt(path, failure);
  }

  bool Run(OutputTarget& target, WriteResult& failure) {
    for (;;) {
      if (pending_.parts.empty()) {
        // The name was a folder itself ("/", "dir/"): the write meets that folder.
        pending_.parts.push_back(".");
      }
      const std::string part = pending_.parts.front();
      pending_.parts.pop_front();
      const bool last = pending_.parts.empty();
      struct stat status {};
      if (fstatat(folder_.Descriptor(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !last)
          return Failed(errno, failure);
        if (pending_.endsInSlash)
          return Failed(EISDIR, failure);  // a new file cannot be made by a name that ends in a slash
        if (throughSharedLink_) {
          failure = WriteRefused(RefusedCreationThroughSharedLink);
          return false;
        }
        return Reached(part, target);
      }
      if (S_ISLNK(status.st_mode)) {
        if (last && IsDecimalNumber(part) && part.size() <= LongestDescriptorDigits &&
            IsOwnDescriptorFolder(folder_.Descriptor())) {
          target.ownDescriptor = std::stoi(part);
          return true;
        }
        if (!Follow(part, status, failure))
          return false;
      } else if (last) {
        if (pending_.endsInSlash && !S_ISDIR(status.st_mode))
          return Failed(ENOTDIR, failure);
        return Reached(part, target);
      } else if (S_ISDIR(status.st_mode)) {
        OwnedDescriptor next(openat(folder_.Descriptor(), part.c_str(), FolderFlags | O_NOFOLLOW));
        if (next.Descriptor() < 0)
          return Failed(errno, failure);
        folder_ = std::move(next);
      } else {
        return Failed(ENOTDIR, failure);
      }
    }
  }

 private:
  static bool Failed(int systemError, WriteResult& failure) {
    failure = WriteFailed(systemError);
    return false;
  }

  // An absolute name starts at the root, a relative one at the working directory.
  bool StartAt(const std::string& name, WriteResult& failure) {
    folder_ = OwnedDescriptor(open(!name.empty() && name[0] == '/' ? "/" : ".", FolderFlags));
    return folder_.Descriptor() >= 0 || Failed(errno, failure);
  }

  bool Reached(const std::string& part, OutputTarget& target) {
    target.folder = std::move(folder_);
    target.name = part;
    return true;
  }

  // Puts the link's text before the parts still to follow, read from the folder that holds the link,
  // or from the root when it is absolute.
  bool Follow(const std::string& part, const struct stat& link, WriteResult& failure) {
    struct stat folder {};
    if (fstat(folder_.Descriptor(), &folder) != 0)
      return Failed(errno, failure);
    if (!MayFollow(folder, link)) {
      failure = WriteRefused(RefusedSharedLink);
      return false;
    }
    if (IsSharedFolder(folder) && !IsOwnLink(link))
      throughSharedLink_ = true;
    if (++hops_ > MaxLinkHops)
      return Failed(ELOOP, failure);
    std::string text;
    int systemError = 0;
    if (!ReadLinkText(folder_.Descriptor(), part, text, systemError))
      return Failed(systemError, failure);
    if (text.empty())
      return Failed(ENOENT, failure);
    NameParts followed = SplitName(text);
    if (pending_.parts.empty())
      pending_.endsInSlash = followed.endsInSlash || pending_.endsInSlash;
    followed.parts.insert(followed.parts.end(), pending_.parts.begin(), pending_.parts.end());
    pending_.parts = std::move(followed.parts);
    return text[0] != '/' || StartAt(text, failure);
  }

  OwnedDescriptor folder_;
  NameParts pending_;
  int hops_ = 0;
  // A link in a shared folder that another user made was followed on the way.
  bool throughSharedLink_ = false;
};

}  // namespace

bool ResolveOutputTarget(const std::string& path, OutputTarget& target, WriteResult& failure) {
  target = OutputTarget{};
  if (path.empty()) {
    failure = WriteFailed(ENOENT);
    return false;
  }
  Lookup lookup;
  return lookup.Start(path, failure) && lookup.Run(target, failure);
}

}  // namespace korvane
