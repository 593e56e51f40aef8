// Reading a video back with libavformat and libavcodec, as a player does: every frame decoded
// and converted to 8-bit RGB with the colour matrix and range the stream declares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
  bool ok = false;
  std::string error;
  std::string codec;  // the decoder's name
  int width = 0, height = 0;
  int rateNum = 0, rateDen = 1;              // the stream's frame rate
  std::vector<std::vector<uint8_t>> frames;  // RGB, rows top first
  // For a 4:2:0 stream, each frame's planes as decoded: Y, then Cb and Cr at half size.
  std::vector<std::vector<uint8_t>> planes;
  int colourMatrix = 0;  // the stream's AVColorSpace
  bool fullRange = false;
};

DecodedVideo decodeVideo(const std::string& path);

// An RGB picture as the planes of 8-bit Y'CbCr 4:2:0 with the given matrix (an AVColorSpace) and
// range, converted as an encoder's input is.
std::vector<uint8_t> toYuv420(const std::vector<uint8_t>& rgb, int width, int height,
                              int colourMatrix, bool fullRange);

// Peak signal-to-noise ratio in dB of two pictures of one size, over all their samples (infinite
// when equal).
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
