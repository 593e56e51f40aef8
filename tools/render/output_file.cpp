// Outputs written beside their names and renamed when whole.
#include "tools/render/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The permissions a plain open would give a new file: 0666 less the process's umask.
mode_t newFileMode() {
  static const mode_t mode = [] {
    // umask can be read only by setting it, so it is cleared and put back at once; the static
    // keeps this to a single time. A mask of 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

std::string outputTarget(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself. Renaming onto a link would replace the link, so callers need
  // the file behind it; a link that cannot be resolved gives path back.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  Abandon();
  path_ = path;
  if (path == "-") {
    standardOutput_ = true;
    stream_ = stdout;
    return true;
  }
  target_ = outputTarget(path);
  struct stat st;
  // A device or pipe is opened directly and renamed_ stays false, so Commit does not sync or
  // rename it and Abandon does not delete it.
  if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    writing_ = target_;
    stream_ = std::fopen(target_.c_str(), "wb");
  } else {
    // The temporary shares the target's directory because rename cannot cross file systems:
    // "out/a.csv" is written as "out/.a.csv." and six generated characters.
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string pattern = dir + "." + base + ".XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable copy that includes the
    // terminating null.
    std::vector<char> name(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
      writing_ = name.data();
      // Set before fdopen, so that Abandon removes the file if fdopen fails.
      renamed_ = true;
      // mkstemp creates the file for its owner alone; this restores the usual permissions.
      fchmod(fd, newFileMode());
      stream_ = fdopen(fd, "wb");
      if (!stream_) close(fd);
    }
  }
  if (stream_) return true;
  *error = "cannot write " + Shown() + ": " + std::strerror(errno);
  Abandon();
  return false;
}

bool OutputFile::WriteLine(const std::string& line, std::string* error) {
  if (std::fputs(line.c_str(), stream_) >= 0 && std::fputc('\n', stream_) != EOF) return true;
  return Failed(error);
}

bool OutputFile::Commit(std::string* error) {
  if (!stream_) return false;
  if (standardOutput_) {
    const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    stream_ = nullptr;
    return ok || Failed(error);
  }
  // Whole on the disk before it takes the name, so a crash cannot leave an empty file there.
  if (std::fflush(stream_) != 0 || (renamed_ && fsync(fileno(stream_)) != 0)) return Failed(error);
  FILE* stream = stream_;
  // fclose releases the stream even when it fails, so the pointer is cleared first to keep Abandon
  // from closing it twice.
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return Failed(error);
  if (renamed_ && std::rename(writing_.c_str(), target_.c_str()) != 0) return Failed(error);
  renamed_ = false;
  writing_.clear();
  return true;
}

// The message is built before Abandon, which may change errno and clears the flag that Shown
// reads.
bool OutputFile::Failed(std::string* error) {
  *error = "writing " + Shown() + " failed: " + std::strerror(errno);
  Abandon();
  return false;
}

void OutputFile::Abandon() {
  if (stream_ && !standardOutput_) std::fclose(stream_);
  stream_ = nullptr;
  if (renamed_) unlink(writing_.c_str());
  renamed_ = false;
  writing_.clear();
  standardOutput_ = false;
}
