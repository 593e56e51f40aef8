// Outputs written beside their names and renamed when whole.
#include "tools/render/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/render/output_place.h"

namespace {

// The permissions a plain open would give a new file: 0666 less the process's umask.
mode_t newFileMode() {
  static const mode_t mode = [] {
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
    const std::string folder = folderOf(target_);
    const std::string pattern = folder + "/." + place.entry + ".XXXXXX";
    std::vector<char> name(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
      writing_ = name.data();
      renamed_ = true;
      // A file replaced keeps its permissions; a new one gets what a plain open would give.
      fchmod(fd, place.kind == OutputPlace::Kind::Replace ? place.mode : newFileMode());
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
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return Failed(error);
  if (renamed_ && std::rename(writing_.c_str(), target_.c_str()) != 0) return Failed(error);
  renamed_ = false;
  writing_.clear();
  return true;
}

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
