// libFuzzer harness for insertion into the mesh: the input becomes a bounding triangle and a run
// of points (tests/fuzz/insert_input.h), and the properties of geometry/insert_properties.h are
// checked after every insertion; a run that breaks one is printed in the fixture format and
// stops the fuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/insert_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t height = 0;
  const InsertionCase c = insert_input::Decode(data, size, &height);
  const std::string broken = CheckInsertions(c);
  if (!broken.empty()) {
    std::fprintf(stderr, "height %d\n", height);
    for (const Point2& q : c.points) std::fprintf(stderr, "%a %a\n", q.x, q.y);
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
