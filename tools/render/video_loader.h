// Finds orbwick-render's video module from the tool's own place and opens it. The place follows
// from the tool's file alone (/proc/self/exe), never from the environment or the current
// folder: beside the tool when the module is there (the build tree), else where make install
// and the package put it, the libraries' folder's orbwick/ beside the tools' folder.
#pragma once

#include <string>

#include "tools/render/video_module.h"

// The module's path for the tool whose absolute path is toolPath.
std::string videoModulePath(const std::string& toolPath);
// The module's table, opened on the first call and kept until the process ends; null with a
// one-line reason that names the module's path.
const OrbVideoModule* loadVideoModule(std::string* error);
