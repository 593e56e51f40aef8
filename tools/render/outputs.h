// What orbwick-render writes about a frame: the pixel hash, the discs' state as a JSON line,
// the frame as a PNG and the packing's measures.
#pragma once

#include <cstdint>
#include <string>

class DiscSet;
class kxSurface;

// 64-bit FNV-1a of the pixel words as little-endian bytes, row 0 first.
uint64_t pixelHash(const kxSurface& surface);

// {"frame":k,"x":[…],"y":[…],"r":[…]} of the live centres and radii, each float as the 8 hex
// digits of its bits; withColours adds "colour":[…] as 0xAARRGGBB words.
std::string stateLine(const DiscSet& discs, int64_t frame, bool withColours);

// An 8-bit RGB PNG of the surface, the alpha byte dropped. False with a reason on failure.
bool writePng(const std::string& path, const kxSurface& surface, std::string* error);

// Measures of the fitted discs (the working copies in surface pixels).
struct PackingMeasures {
  double coverage;        // sum of pi r² over the surface's area
  int64_t overlaps;       // pairs of discs closer than the sum of their radii
  double largestOverlap;  // max over those pairs of (ri + rj - d) / (ri + rj)
  double meanRadius;      // pixels
};
PackingMeasures measurePacking(const DiscSet& discs, int32_t width, int32_t height);
