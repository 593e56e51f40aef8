// Following an output's name to the file it writes, and checking that it can be written there.
#include "tools/render/output_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows at most

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name path leads to through symbolic links, the last one possibly dangling; false with the
// reason when a link cannot be read or the links loop.
bool followLinks(const std::string& path, std::string* name, std::string* why) {
  *name = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(name->c_str(), &st) != 0) {
      if (errno == ENOENT) return true;  // a new file, or a folder on the way that is missing
      *why = std::strerror(errno);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (hops == kMaxLinks) {
      *why = std::strerror(ELOOP);
      return false;
    }
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t length = readlink(name->c_str(), link.data(), link.size() - 1);
    if (length < 0 || static_cast<size_t>(length) >= link.size() - 1) {
      *why = std::strerror(length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    const std::string to(link.data(), static_cast<size_t>(length));
    const size_t slash = name->rfind('/');
    *name = to[0] == '/' || slash == std::string::npos ? to : name->substr(0, slash + 1) + to;
  }
}

}  // namespace

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool locateOutput(const std::string& path, OutputPlace* place, std::string* why) {
  *place = OutputPlace();
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *why = "it is a folder";
      return false;
    }
    place->device = st.st_dev;
    place->inode = st.st_ino;
    if (!S_ISREG(st.st_mode)) {
      place->kind = OutputPlace::Kind::InPlace;
      place->target = path;
      place->characterDevice = S_ISCHR(st.st_mode);
      if (access(path.c_str(), W_OK) == 0) return true;
      *why = std::strerror(errno);
      return false;
    }
    // A file nobody may write is kept as it is, whoever runs the tool (root included).
    if (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) {
      *why = "it is read-only";
      return false;
    }
    place->kind = OutputPlace::Kind::Replace;
    place->mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    *why = std::strerror(errno);
    return false;
  }
  if (!followLinks(path, &place->target, why)) return false;
  // The file is made in the folder of the name it gets, then renamed there.
  const std::string folder = folderOf(place->target);
  if (stat(folder.c_str(), &st) != 0) {
    *why = errno == ENOENT ? "the folder '" + folder + "' does not exist"
                           : "the folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = "'" + folder + "' is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *why = "the folder '" + folder + "' takes no new files: " + std::strerror(errno);
    return false;
  }
  place->folderDevice = st.st_dev;
  place->folderInode = st.st_ino;
  place->entry = baseOf(place->target);
  return true;
}

bool locateDescriptor(int fd, OutputPlace* place) {
  *place = OutputPlace();
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  place->kind = OutputPlace::Kind::InPlace;
  place->device = st.st_dev;
  place->inode = st.st_ino;
  place->characterDevice = S_ISCHR(st.st_mode);
  return true;
}

bool samePlace(const OutputPlace& a, const OutputPlace& b) {
  using Kind = OutputPlace::Kind;
  if (a.kind != Kind::InPlace && b.kind != Kind::InPlace)
    return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode &&
           a.entry == b.entry;
  const bool bothExist = a.kind != Kind::New && b.kind != Kind::New;
  return bothExist && a.device == b.device && a.inode == b.inode && !a.characterDevice;
}
