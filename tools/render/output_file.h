// An output of orbwick-render that appears under its name only when whole: it is written under a
// temporary name beside the final one (a dot, the name, a dot and six letters) and renamed once
// closed without error, so a failed or interrupted run never leaves a truncated file passing for
// a whole one; a signal that ends the tool removes the temporary (see temporaries.h). The name
// "-" is standard output; a device or a pipe is written in place.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Abandon(); }

  // False with a one-line reason when path cannot be written (see locateOutput) or the
  // temporary file cannot be made.
  bool Open(const std::string& path, std::string* error);
  FILE* Stream() const { return stream_; }
  // The name under which another writer (FFmpeg) writes the data: the temporary file or the
  // device; empty for standard output.
  const std::string& WritingName() const { return writing_; }
  bool IsStandardOutput() const { return standardOutput_; }
  // A regular file, which a writer may seek in; not standard output, a device or a pipe.
  bool Seekable() const { return renamed_; }
  // The name the user gave, as messages show it.
  std::string Shown() const { return standardOutput_ ? "standard output" : "'" + path_ + "'"; }

  // A line and its newline; false with the system's reason.
  bool WriteLine(const std::string& line, std::string* error);
  // Flushes, syncs and closes the file, then gives it its name; false with a one-line reason,
  // and the temporary removed.
  bool Commit(std::string* error);
  // Closes the file and removes the temporary: nothing appears under the name.
  void Abandon();

 private:
  bool Failed(std::string* error);  // "writing NAME failed: reason", the temporary removed

  std::string path_;     // as given
  std::string target_;   // the file the name leads to (symbolic links followed)
  std::string writing_;  // the temporary, the device, or empty for standard output
  FILE* stream_ = nullptr;
  bool standardOutput_ = false;
  bool renamed_ = false;  // written beside the target, renamed by Commit
  int slot_ = -1;         // the temporary's published slot (see temporaries.h)
};

// Writes a whole file through an OutputFile: opens it, lets write fill the stream, commits.
// False with a one-line reason, and nothing under the name.
template <typename Write>
bool writeWholeFile(const std::string& path, std::string* error, Write write) {
  OutputFile file;
  return file.Open(path, error) && write(file.Stream(), error) && file.Commit(error);
}
