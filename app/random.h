// kxRandom: the R250 generalised feedback shift register (250 words, taps 250 and 103), seeded
// from the C runtime's rand(). Every draw is one exclusive-or.
#pragma once

#include <cstdint>

class kxRandom {
 public:
  kxRandom();  // seeds from 750 values of rand()
  uint32_t next();
  float nextUnit();  // a multiple of 2^-23 in [0, 1)

  // Read access for tests.
  int32_t Index() const { return index; }
  int32_t TapIndex() const { return tapIndex; }
  uint32_t Word(int32_t i) const { return table[i]; }

 private:
  int32_t index;
  int32_t tapIndex;
  uint32_t table[250];
  int32_t successor[250];
};

// The process-wide generator, constructed before the program entry runs; nothing draws from it.
extern kxRandom kxProcessRandom;
