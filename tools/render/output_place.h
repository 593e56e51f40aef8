// Where an output's name leads, found before anything is written: the file it makes or replaces
// (symbolic links followed, a dangling one to the file it names), or the device or pipe it
// writes in place; whether that can be written, with the reason when not; and what identifies
// it, so that two outputs that would overwrite each other are told apart from two that would not.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct OutputPlace {
  enum class Kind {
    New,      // a file made beside its name and renamed to it
    Replace,  // as New, over an existing file whose permissions it takes
    InPlace,  // a device or a pipe, written as it is
  };
  Kind kind = Kind::New;
  std::string target;  // the name the file gets (New, Replace), or the one opened (InPlace)
  mode_t mode = 0;     // Replace: the permission bits of the file replaced
  // New, Replace: the directory (device and inode) and the name in it that the output takes.
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  std::string entry;
  // Replace, InPlace: the existing file's device and inode.
  dev_t device = 0;
  ino_t inode = 0;
  bool characterDevice = false;  // a terminal or /dev/null: several outputs may share it
};

// False with the reason ("it is read-only", "the folder 'out' does not exist") when path
// cannot be written.
bool locateOutput(const std::string& path, OutputPlace* place, std::string* why);

// The place of an open descriptor (standard output), written in place.
bool locateDescriptor(int fd, OutputPlace* place);

// The places of a run's outputs. Two collide when writing both would lose one: the same name in
// the same folder, or the same file where one of them is written in place (a file renamed over
// the one that a pipe or standard output writes into). Hard links to one file are separate
// names, each replaced on its own; a character device (a terminal, /dev/null) keeps nothing
// that another output could spoil.
class PlaceSet {
 public:
  // Adds the place of the output shown as label; false, naming both, when it collides with
  // one added before.
  bool Add(const std::string& label, const OutputPlace& place, std::string* error);
  // Every place added, with its label, in the order added.
  const std::vector<std::pair<std::string, OutputPlace>>& Places() const { return named_; }

 private:
  struct File {
    std::string label;
    bool inPlace;
  };
  std::map<std::tuple<dev_t, ino_t, std::string>, std::string> entries_;
  std::map<std::pair<dev_t, ino_t>, File> files_;
  std::vector<std::pair<std::string, OutputPlace>> named_;
};

// The directory part of path: "." when it has none.
std::string folderOf(const std::string& path);
