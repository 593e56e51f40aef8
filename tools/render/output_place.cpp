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
    // The size lstat gives is not the length of every link (those of /proc are longer).
    std::vector<char> link(static_cast<size_t>(st.st_size) + 256);
    ssize_t length;
    while ((length = readlink(name->c_str(), link.data(), link.size())) >= 0 &&
           static_cast<size_t>(length) == link.size())
      link.resize(2 * link.size());
    if (length < 0) {
      *why = std::strerror(errno);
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

bool PlaceSet::Add(const std::string& label, const OutputPlace& place, std::string* error) {
  using Kind = OutputPlace::Kind;
  const std::string* other = nullptr;
  if (place.kind != Kind::InPlace) {
    const auto entry = entries_.emplace(
        std::make_tuple(place.folderDevice, place.folderInode, place.entry), label);
    if (!entry.second) other = &entry.first->second;
  }
  if (!other && place.kind != Kind::New && !place.characterDevice) {
    const bool inPlace = place.kind == Kind::InPlace;
    const auto file =
        files_.emplace(std::make_pair(place.device, place.inode), File{label, inPlace});
    if (!file.second && (inPlace || file.first->second.inPlace)) other = &file.first->second.label;
    if (!file.second) file.first->second.inPlace |= inPlace;
  }
  if (!other) {
    named_.emplace_back(label, place);
    return true;
  }
  *error = *other + " and " + label + " lead to the same file";
  return false;
}
