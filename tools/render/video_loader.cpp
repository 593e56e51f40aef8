// Opening the video module with dlopen, and checking that it is the one this tool was built
// with.
#include "tools/render/video_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kModuleName[] = ORB_VIDEO_MODULE_NAME;
// The module's folder as installed: relative to the installed tool's folder, or absolute.
const char kInstalledFolder[] = ORB_VIDEO_MODULE_INSTALLED;

// The tool's own absolute path, empty with errno set when the system does not tell it.
std::string toolPath() {
  for (size_t room = 256; room <= (1u << 16); room *= 2) {
    std::vector<char> path(room);
    const ssize_t n = readlink("/proc/self/exe", path.data(), room);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < room) return std::string(path.data(), static_cast<size_t>(n));
  }
  errno = ENAMETOOLONG;
  return std::string();
}

// dlerror()'s text without the path it starts with when the path is the module's own.
std::string loaderReason(const std::string& path) {
  const char* said = dlerror();
  std::string why = said ? said : "unknown reason";
  if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
  return why;
}

}  // namespace

std::string videoModulePath(const std::string& tool) {
  std::string folder = tool.substr(0, tool.rfind('/'));
  const std::string beside = folder + "/" + kModuleName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  std::string installed = kInstalledFolder;
  if (!installed.empty() && installed[0] == '/') return installed + "/" + kModuleName;
  // The tool's path has no links left in it (the system resolved them), so each ".." takes off
  // one folder as the file system would.
  while (installed.compare(0, 3, "../") == 0 || installed == "..") {
    installed.erase(0, std::min<size_t>(3, installed.size()));
    folder.erase(std::min(folder.size(), folder.rfind('/')));
  }
  return folder + "/" + (installed.empty() ? "" : installed + "/") + kModuleName;
}

const OrbVideoModule* loadVideoModule(std::string* error) {
  static const OrbVideoModule* loaded = nullptr;
  if (loaded) return loaded;
  const std::string tool = toolPath();
  if (tool.empty()) {
    *error = std::string("cannot find the video module: /proc/self/exe: ") + std::strerror(errno);
    return nullptr;
  }
  const std::string path = videoModulePath(tool);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = "cannot load the video module " + path + ": " + loaderReason(path);
    return nullptr;
  }
  const auto entry = reinterpret_cast<OrbVideoModuleEntry>(dlsym(handle, ORB_VIDEO_MODULE_ENTRY));
  const OrbVideoModule* table = entry ? entry() : nullptr;
  if (!entry) {
    *error = path + " is not orbwick-render's video module: " + loaderReason(path);
  } else if (!table || table->version != ORB_VIDEO_MODULE_VERSION) {
    *error = path + " is a video module of " +
             (table ? "version " + std::to_string(table->version) : std::string("no version")) +
             "; this orbwick-render needs version " + std::to_string(ORB_VIDEO_MODULE_VERSION);
  } else if (table->size != sizeof(OrbVideoModule)) {
    *error = path + " is a video module whose table has " + std::to_string(table->size) +
             " bytes; this orbwick-render needs " + std::to_string(sizeof(OrbVideoModule));
  } else {
    loaded = table;  // kept open: the encoder's thread and the exit handlers may still call it
    return loaded;
  }
  dlclose(handle);
  return nullptr;
}
