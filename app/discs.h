// The 250 discs of the animation: centres, radii and colours with their per-frame working
// copies, the generator that scatters them, and the operations of one frame on them.
#pragma once

#include <cstdint>

#include "app/random.h"
#include "core/array.h"
#include "core/point2.h"

class DelaunayMesh;
class kxSurface;

// 0x00RRGGBB of a hue, saturation and value.
uint32_t hsvToRgb(float h, float s, float v);

class DiscSet {
 public:
  DiscSet() = default;
  ~DiscSet();  // gives back colours, workRadii, radii, workPositions, positions, in that order

  void setUpDiscs();
  // One relaxation step (app/relax.cpp): 0, or 4 when memory ran out (discs unchanged).
  int32_t relaxDiscs(int32_t surfaceHeight);
  // The steps of relaxDiscs, each also callable on its own. The working copies become a
  // snapshot of the live arrays: false when a copy cannot be sized.
  bool snapshotDiscs();
  // The live centres go into the mesh in disc order; siteDisc[s - 3] is then the disc of each
  // site s from 3 up. 0, or 4 when memory ran out.
  int32_t insertDiscs(DelaunayMesh& mesh, kxArray<uint32_t>& siteDisc) const;
  // Every disc that has a site is shrunk, grown and moved from its neighbour list.
  void updateDiscs(const kxArray<kxArray<int32_t>*>& table, const kxArray<uint32_t>& siteDisc);
  // Scales the layout to a surface of that size into the working copies (app/render.cpp).
  void fitToSurface(float width, float height);

  kxRandom random;
  kxArray<Point2> positions;
  kxArray<Point2> workPositions;
  kxArray<float> radii;
  kxArray<float> workRadii;
  kxArray<uint32_t> colours;
  uint32_t discCount = 0;
};

// True until the first relaxation step that gets past the neighbour lists.
extern bool firstFrame;

// The y of the bounding triangle's corner (10000, y) on a surface of that height in pixels: half
// the height, within the heights at which the triangle holds the discs' square (app/relax.cpp).
float boundingCornerHeight(int32_t surfaceHeight);

// Draws one anti-aliased, alpha-blended disc into the surface, clipped to it (app/render.cpp).
void drawDisc(kxSurface& surface, Point2 centre, float radius, uint32_t colour);

// The disc's pixels in rows top to bottom - 1 only, exactly as drawDisc draws them there.
void drawDiscRows(kxSurface& surface, Point2 centre, float radius, uint32_t colour, int32_t top,
                  int32_t bottom);

// The whole frame's pixels: the surface filled with `ground`, then every disc drawn at its
// drawing coordinates (the working copies after the fit) in disc order. Shares of rows are
// drawn on the threads plRowThreads picks, the ground and then disc after disc; every pixel
// receives exactly the writes of a fill followed by drawDisc for each disc in turn.
void drawFrame(kxSurface& surface, uint32_t ground, const DiscSet& discs);
// One frame's drawing, as a task over rows (PlRowsTask) whose context is a FrameDrawing: the
// ground and every disc in rows top to bottom - 1. drawFrame runs it over every row.
struct FrameDrawing {
  kxSurface& surface;
  uint32_t ground;
  const DiscSet& discs;
};
void drawFrameRows(void* frame, int32_t top, int32_t bottom);
