// A point of the plane in single precision: disc centres and mesh vertices.
#pragma once

struct Point2 {
  float x;
  float y;
};
