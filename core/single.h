// kxToSingle: a double rounded to single precision as a step of its own, which the optimizer
// must keep. Geometry is stored in floats and worked in doubles, so every frame depends on each
// of these roundings happening exactly where the code asks for it.
#pragma once

inline float kxToSingle(double value) {
  float single = static_cast<float>(value);
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
  // An empty asm the compiler cannot look into: the float must exist in a register here, so no
  // vectorizer can merge the conversion with the operations around it and drop the rounding.
  __asm__("" : "+x"(single));
#elif defined(__GNUC__) && defined(__wasm__)
  // The same on WebAssembly, where the float must exist in a local of its own (f32) type.
  __asm__("" : "+r"(single));
#else
  volatile float kept = single;
  single = kept;
#endif
  return single;
}
