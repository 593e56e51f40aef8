// Checks of a mesh's structure and of the Delaunay property, for tests and fuzzing.
#pragma once

#include "core/point2.h"

class DelaunayMesh;

// The sign of Tri(a, b, c), twice the signed area, without rounding: 1 when a, b, c turn
// counter-clockwise, -1 when clockwise, 0 on one line.
int ExactTriSign(const Point2& a, const Point2& b, const Point2& c);

// Null when every invariant holds, otherwise what is broken: closed onext rings, Rot and Sym
// identities, live records linked only to live records with points from the mesh on quarters 0
// and 2, every record reachable from startingEdge, every vertex used, no two edges between the
// same vertices, 3 * vertices - 6 live edges, every face a triangle, and, checked last, every
// face but the outside of the bounding triangle counter-clockwise by the exact sign of its area
// (kNotCounterClockwise).
const char* validate(DelaunayMesh& mesh);
// What validate() answers of a mesh whose only fault is a face that does not turn
// counter-clockwise.
extern const char* const kNotCounterClockwise;
// No edge whose two adjacent triangles lie on its two sides has the far corner of one inside
// the circle through the other, by the same in-circle test the insertion uses.
bool isDelaunay(DelaunayMesh& mesh);
