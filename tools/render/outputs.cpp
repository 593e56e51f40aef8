// The frame outputs of orbwick-render: hash, state line, PNG and packing measures.
#include "tools/render/outputs.h"

#ifndef ORB_RENDER_NO_PICTURES
#include <png.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/discs.h"
#include "draw/surface.h"
#include "tools/render/output_file.h"

// Turns a rendered frame into its checkable forms: a hash of the pixel words, a JSON line of disc
// state, a PNG and a set of packing measures. They share no state and can be called in any order.
// The JSON line reads the discs' positions and radii, while the measures read the separate working
// copies. The hash takes each word's low byte first by shifting, so it does not depend on the
// host's byte order: 0xFF102030 feeds 30, 20, 10, FF.
uint64_t pixelHash(const kxSurface& surface) {
  uint64_t hash = 0xcbf29ce484222325ull;
  const size_t count = static_cast<size_t>(surface.Width()) * static_cast<size_t>(surface.Height());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t word = surface.Pixels()[i];
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (word >> (8 * byte)) & 0xFFu;
      hash *= 0x100000001b3ull;
    }
  }
  return hash;
}

namespace {

std::string hex8(uint32_t word) {
  // Eight digits and the terminator; small words keep their leading zeros, so 1 gives "00000001".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", word);
  return text;
}

uint32_t bitsOf(float value) {
  uint32_t bits;
  // Copying the bytes avoids an aliasing cast and loses no precision to decimal text: 1.0f comes
  // out as 3f800000.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <typename Get>
void appendList(std::string& line, const char* name, uint32_t count, Get get) {
  // The leading comma means the line must already hold a member, which stateLine's "frame"
  // provides. With a count of 0 the list is "[]".
  line += ",\"";
  line += name;
  line += "\":[";
  for (uint32_t i = 0; i < count; ++i) {
    if (i) line += ',';
    line += '"' + hex8(get(i)) + '"';
  }
  line += ']';
}

#ifndef ORB_RENDER_NO_PICTURES
// libpng's errors come back as a false result with the system's reason, not as its own lines
// on stderr.
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here; nothing with a destructor lives in this frame.
bool writeRows(png_structp png, png_infop info, FILE* file, const kxSurface& surface,
               png_bytep row) {
  // An error in any later libpng call returns here a second time, now nonzero, through onPngError.
  // The row buffer belongs to writePng, so its destructor still runs after such a jump.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()),
               static_cast<png_uint_32>(surface.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const uint32_t* words = surface.Pixels() + static_cast<size_t>(y) * surface.Width();
    for (int32_t x = 0; x < surface.Width(); ++x) {
      // The cast keeps the low 8 bits, so 0xFF102030 becomes the bytes 10, 20, 30 and the alpha is
      // lost.
      row[3 * x] = static_cast<png_byte>(words[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(words[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(words[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}
#endif

}  // namespace

std::string stateLine(const DiscSet& discs, int64_t frame, bool withColours) {
  const uint32_t n = discs.discCount;
  std::string line = "{\"frame\":" + std::to_string(frame);
  appendList(line, "x", n, [&](uint32_t i) { return bitsOf(discs.positions[i].x); });
  appendList(line, "y", n, [&](uint32_t i) { return bitsOf(discs.positions[i].y); });
  appendList(line, "r", n, [&](uint32_t i) { return bitsOf(discs.radii[i]); });
  if (withColours) appendList(line, "colour", n, [&](uint32_t i) { return discs.colours[i]; });
  return line + "}";
}

#ifndef ORB_RENDER_NO_PICTURES
bool writePng(const std::string& path, const kxSurface& surface, std::string* error) {
  return writeWholeFile(path, error, [&](FILE* file, std::string* why) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * 3);
    // Cleared so that an old error number is not reported as the reason for this failure.
    errno = 0;
    // A null info, from either failed creation, skips the writing and counts as failure.
    const bool ok = info && writeRows(png, info, file, surface, row.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    const std::string reason = errno ? std::string(": ") + std::strerror(errno) : "";
    if (!ok) *why = "writing '" + path + "' failed" + reason;
    return ok;
  });
}
#endif

PackingMeasures measurePacking(const DiscSet& discs, int32_t width, int32_t height) {
  const uint32_t n = discs.discCount;
  PackingMeasures m = {0.0, 0, 0.0, 0.0};
  double area = 0.0, radii = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double ri = discs.workRadii[i];
    area += M_PI * ri * ri;
    radii += ri;
    // Starting at i + 1 visits each pair once and never compares a disc with itself.
    for (uint32_t j = i + 1; j < n; ++j) {
      const double rj = discs.workRadii[j];
      const double dx = static_cast<double>(discs.workPositions[j].x) - discs.workPositions[i].x;
      const double dy = static_cast<double>(discs.workPositions[j].y) - discs.workPositions[i].y;
      const double d = std::sqrt(dx * dx + dy * dy);
      // Discs that just touch do not overlap: radii 3 and 2 at distance 5 are skipped.
      if (d >= ri + rj) continue;
      ++m.overlaps;
      // Depth relative to the touching distance: radii 3 and 2 at distance 4 give 1/5 = 0.2, and
      // coinciding centres give 1.
      const double relative = (ri + rj - d) / (ri + rj);
      if (relative > m.largestOverlap) m.largestOverlap = relative;
    }
  }
  m.coverage = area / (static_cast<double>(width) * height);
  // With no discs the mean is 0 instead of a division by zero.
  m.meanRadius = n ? radii / n : 0.0;
  return m;
}
