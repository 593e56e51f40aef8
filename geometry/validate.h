// Checks of a mesh's structure and of the Delaunay property, for tests and fuzzing.
#pragma once

class DelaunayMesh;

// Null when every invariant holds, otherwise what is broken: closed onext rings, Rot and Sym
// identities, live records linked only to live records with points from the mesh on quarters 0
// and 2, every record reachable from startingEdge, every vertex used, no two edges between the
// same vertices, 3 * vertices - 6 live edges and every face a triangle.
const char* validate(DelaunayMesh& mesh);
// No edge whose two adjacent triangles lie on its two sides has the far corner of one inside
// the circle through the other, by the same in-circle test the insertion uses.
bool isDelaunay(DelaunayMesh& mesh);
