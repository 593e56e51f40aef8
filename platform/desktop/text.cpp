// Fonts of the desktop model: a font object holds the driver's face for its request, a context
// draws with the font selected into it, and glyph bitmaps and kerning pairs come from that
// face. A fresh context holds the system font, which has no outlines and no pairs.
#include "platform/text.h"

#include <algorithm>
#include <cstring>

#include "platform/desktop/internal.h"

namespace desktop {
PlFace faceOf(PlDC dc);
const std::vector<PlKerningPair>* pairsOf(PlDC dc);
PlGdiObject addFont(PlFace face);
bool setBackgroundMode(PlDC dc, int32_t* mode);
}  // namespace desktop

using namespace desktop;

PlGdiObject plCreateFontIndirect(const PlLogFont* font) {
  if (!font) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PlLogFont request = *font;
  request.faceName[sizeof request.faceName - 1] = 0;
  std::string problem;
  const PlFace face = plDriver().openFace(request, &problem);
  if (!face) {
    fail(PL_ERROR_GEN_FAILURE, problem);
    return nullptr;
  }
  return addFont(face);
}

int32_t plSetBkMode(PlDC dc, int32_t mode) {
  if (!setBackgroundMode(dc, &mode)) {
    fail(PL_ERROR_INVALID_HANDLE);
    return 0;
  }
  return mode;
}

uint32_t plGetGlyphOutline(PlDC dc, uint32_t code, uint32_t format, PlGlyphMetrics* metrics,
                           uint32_t bufferSize, void* buffer, const PlMat2* transform) {
  const PlFace face = faceOf(dc);
  // Codes are bytes of the ANSI code page.
  if (!face || format != PL_GGO_GRAY4_BITMAP || !metrics || !transform || code > 0xFF)
    return PL_GDI_ERROR;
  return plDriver().glyph(face, code, *transform, metrics, buffer ? bufferSize : 0, buffer);
}

uint32_t plGetKerningPairs(PlDC dc, uint32_t count, PlKerningPair* pairs) {
  const std::vector<PlKerningPair>* all = pairsOf(dc);
  if (!all) return 0;
  if (!pairs) return static_cast<uint32_t>(all->size());
  const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(all->size()));
  std::copy(all->begin(), all->begin() + n, pairs);
  return n;
}
