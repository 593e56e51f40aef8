// Outputs written beside their names and renamed when whole.
#include "tools/render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdint>

#include "tools/render/output_place.h"
#include "tools/render/temporaries.h"

namespace {

// Six letters for a temporary's name, different in each call and each process; a name taken
// already is tried again.
std::string sixLetters() {
  static uint64_t state = 0;
  if (!state) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
            (static_cast<uint64_t>(getpid()) << 40) ^ 0x9E3779B97F4A7C15ull;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    letters += kLetters[state % (sizeof kLetters - 1)];
  }
  return letters;
}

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

bool OutputFile::Open(const std::string& path, std::string* error) {
  Abandon();
  path_ = path;
  if (path == "-") {
    standardOutput_ = true;
    stream_ = stdout;
    return true;
  }
  OutputPlace place;
  std::string why;
  if (!locateOutput(path, &place, &why)) {
    *error = "cannot write " + Shown() + ": " + why;
    return false;
  }
  target_ = place.target;
  if (place.kind == OutputPlace::Kind::InPlace) {
    writing_ = target_;
    stream_ = std::fopen(target_.c_str(), "wb");
  } else {
    // The name is published before the file exists, so that a signal finds every file made.
    const std::string stem = folderOf(target_) + "/." + place.entry + ".";
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
      writing_ = stem + sixLetters();
      slot_ = publishTemporary(writing_.c_str());
      if (slot_ < 0) {
        errno = EMFILE;
        break;
      }
      fd = open(writing_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) break;
      const int failure = errno;
      withdrawTemporary(slot_);
      slot_ = -1;
      errno = failure;
      if (failure != EEXIST) break;
    }
    if (fd >= 0) {
      renamed_ = true;
      // A file replaced keeps its permissions; a new one gets what a plain open would give.
      fchmod(fd, place.kind == OutputPlace::Kind::Replace ? place.mode : newFileMode());
      stream_ = fdopen(fd, "wb");
      if (!stream_) close(fd);
    } else {
      writing_.clear();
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
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return Failed(error);
  if (renamed_ && std::rename(writing_.c_str(), target_.c_str()) != 0) return Failed(error);
  withdrawTemporary(slot_);
  slot_ = -1;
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
  withdrawTemporary(slot_);
  slot_ = -1;
  renamed_ = false;
  writing_.clear();
  standardOutput_ = false;
}
