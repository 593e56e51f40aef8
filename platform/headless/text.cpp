// The headless text services: font records, the font selected in each DC, synthetic glyphs in
// the 17-level gray format and kerning pairs, with test overrides for both.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/headless/internal.h"

namespace headless {
namespace {

struct FontRecord {
  PlLogFont request;
  bool live;
};

struct Glyph {
  PlGlyphMetrics metrics;
  std::vector<uint8_t> bitmap;
};

struct TextState {
  // Records stay allocated until reset, so a deleted font's handle is never reused.
  std::vector<std::unique_ptr<FontRecord>> fonts;
  std::map<PlDC, PlGdiObject> selected;
  std::map<PlDC, int32_t> backgroundMode;
  std::map<uint32_t, Glyph> glyphs;
  // Tells an override with an empty list, which means no kerning at all, from no override, which
  // gives the default pairs.
  bool pairsSet = false;
  std::vector<PlKerningPair> pairs;
};

TextState& state() {
  static TextState s;
  return s;
}

// Assigning a fresh state also frees the font records, so font handles do not outlive a reset.
internal::ResetHook resetText([] { state() = TextState(); });

// Compares addresses and does not read through the handle, so null or a handle of another kind of
// object simply finds nothing. Deleted fonts are skipped as well.
FontRecord* recordOf(PlGdiObject object) {
  for (const auto& font : state().fonts)
    if (reinterpret_cast<PlGdiObject>(font.get()) == object && font->live) return font.get();
  return nullptr;
}

// The sign of the requested height is dropped: -20 and 20 both give a cell of 20, where a real
// font would read them differently.
int32_t cellHeightOf(const FontRecord& font) {
  const int32_t h = font.request.height;
  if (h == 0) return 16;
  return h < 0 ? -h : h;
}

// A glyph drawn for the code at the cell height: the black box grows with the height and
// varies with the code; the bitmap has edges of 16 and the other levels inside.
Glyph synthesize(uint32_t code, int32_t height) {
  Glyph g = {};
  const int32_t advance = height / 4 > 0 ? height / 4 : 1;
  if (code <= 32 || code == 127) {
    g.metrics = PlGlyphMetrics{1, 1, 0, 0, static_cast<int16_t>(advance), 0};
    return g;
  }
  // Four fifths of the height, rounded to nearest, lie above the baseline: height 16 gives ascent
  // 13 and descent 3.
  const int32_t ascent = (height * 4 + 2) / 5;
  const int32_t descent = height - ascent;
  // For 'A' (65) at height 16, 65 % 4 is 1, so w = 1 + 16 * 3 / 8 = 7 and h = 1 + 16 * 5 / 10 = 9.
  const uint32_t w = 1 + static_cast<uint32_t>(height * static_cast<int32_t>(2 + code % 4) / 8);
  const uint32_t h = 1 + static_cast<uint32_t>(height * static_cast<int32_t>(4 + code % 4) / 10);
  const int32_t top = static_cast<int32_t>(h) < ascent ? static_cast<int32_t>(h) : ascent;
  // The vertical origin is the top of the box above the baseline. 'B' (66) is a multiple of 6: at
  // height 16 its h is 10, so oy = 10 - 3 = 7 and three rows hang below the baseline.
  const int32_t oy = code % 6 == 0 ? static_cast<int32_t>(h) - descent : top;
  const int32_t ox = static_cast<int32_t>(code % 3);
  g.metrics = PlGlyphMetrics{
      w, h, ox, oy, static_cast<int16_t>(ox + static_cast<int32_t>(w) + 1 + code % 2), 0};
  // Rounds the row length up to a multiple of 4, so a width of 7 takes 8 bytes; the padding keeps
  // the 0 from assign.
  const uint32_t pitch = (w + 3) & ~3u;
  g.bitmap.assign(static_cast<size_t>(pitch) * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      g.bitmap[y * pitch + x] = static_cast<uint8_t>(edge ? 16 : (x * 3 + y * 5 + code) % 17);
    }
  return g;
}

std::vector<PlKerningPair> pairsOf(const FontRecord& font) {
  if (state().pairsSet) return state().pairs;
  // Dividing before negating rounds towards zero: height 16 gives -1, while heights under 14 give
  // pairs with no kerning.
  const int32_t amount = -(cellHeightOf(font) / 14);
  return {{'A', 'V', amount}, {'V', 'A', amount}, {'T', 'o', amount}, {'L', 'T', amount}};
}

}  // namespace

namespace internal {

bool isFont(PlGdiObject object) { return recordOf(object) != nullptr; }

// The first selection in a DC creates a null slot, which is then the previous font answered. The
// handle is stored unchecked, so the caller has to test it with isFont first.
PlGdiObject selectFont(PlDC dc, PlGdiObject font) {
  PlGdiObject& slot = state().selected[dc];
  PlGdiObject previous = slot;
  slot = font;
  return previous;
}

// The record is marked dead and kept, so deleting the same font twice answers false the second
// time.
bool deleteFont(PlGdiObject font) {
  FontRecord* record = recordOf(font);
  if (!record) return false;
  record->live = false;
  // A DC that still holds the font no longer draws with it.
  for (auto& entry : state().selected)
    if (entry.second == font) entry.second = nullptr;
  return true;
}

// Both entries go, so a later DC with the same handle value starts with no font and the opaque
// mode.
void forgetDC(PlDC dc) {
  state().selected.erase(dc);
  state().backgroundMode.erase(dc);
}

int32_t liveFonts() {
  int32_t n = 0;
  for (const auto& font : state().fonts) n += font->live ? 1 : 0;
  return n;
}

PlGdiObject selectedFont(PlDC dc) {
  auto it = state().selected.find(dc);
  return it == state().selected.end() ? nullptr : it->second;
}

}  // namespace internal

void setGlyph(uint32_t code, const PlGlyphMetrics& metrics, const std::vector<uint8_t>& bitmap) {
  state().glyphs[code] = Glyph{metrics, bitmap};
}

void setKerningPairs(const std::vector<PlKerningPair>& pairs) {
  state().pairsSet = true;
  state().pairs = pairs;
}

}  // namespace headless

using headless::internal::record;

PlGdiObject plCreateFontIndirect(const PlLogFont* font) {
  if (!font) return nullptr;
  PlLogFont request = *font;
  // Forces an end on the face name, because record reads it as a C string and the caller's array
  // may be full.
  request.faceName[sizeof request.faceName - 1] = 0;
  record("CreateFontIndirect", {request.height, request.weight, request.italic, request.quality},
         request.faceName);
  if (headless::internal::shouldFail("CreateFontIndirect")) return nullptr;
  headless::state().fonts.push_back(
      std::unique_ptr<headless::FontRecord>(new headless::FontRecord{request, true}));
  return reinterpret_cast<PlGdiObject>(headless::state().fonts.back().get());
}

int32_t plSetBkMode(PlDC dc, int32_t mode) {
  record("SetBkMode", {mode});
  if (!dc) return 0;
  // emplace leaves an existing entry alone, so the first call for a DC answers 2 and later calls
  // answer the mode set before.
  auto inserted = headless::state().backgroundMode.emplace(dc, 2);  // a DC starts opaque
  const int32_t previous = inserted.first->second;
  inserted.first->second = mode;
  return previous;
}

uint32_t plGetGlyphOutline(PlDC dc, uint32_t code, uint32_t format, PlGlyphMetrics* metrics,
                           uint32_t bufferSize, void* buffer, const PlMat2* transform) {
  record("GetGlyphOutline", {code, format, bufferSize});
  if (headless::internal::shouldFail("GetGlyphOutline")) return PL_GDI_ERROR;
  // No font selected: the headless DCs have no stock font to fall back on.
  const headless::FontRecord* font = headless::recordOf(headless::internal::selectedFont(dc));
  if (!font || format != PL_GGO_GRAY4_BITMAP || !metrics || !transform) return PL_GDI_ERROR;
  auto injected = headless::state().glyphs.find(code);
  // A glyph given by setGlyph wins over the synthetic one whatever the font or its height, but a
  // font must still be selected to get this far.
  const headless::Glyph glyph = injected != headless::state().glyphs.end()
                                    ? injected->second
                                    : headless::synthesize(code, headless::cellHeightOf(*font));
  const uint32_t size = static_cast<uint32_t>(glyph.bitmap.size());
  // A null buffer or a size of 0 asks for the size alone: the metrics are still filled in and the
  // byte count returned. A blank glyph answers 0, which is a success.
  if (buffer && bufferSize != 0) {
    // A short buffer fails before anything is written, so both the buffer and the metrics stay as
    // they were.
    if (bufferSize < size) return PL_GDI_ERROR;
    if (size) std::memcpy(buffer, glyph.bitmap.data(), size);
  }
  *metrics = glyph.metrics;
  return size;
}

uint32_t plGetKerningPairs(PlDC dc, uint32_t count, PlKerningPair* pairs) {
  record("GetKerningPairs", {count});
  if (headless::internal::shouldFail("GetKerningPairs")) return 0;
  const headless::FontRecord* font = headless::recordOf(headless::internal::selectedFont(dc));
  if (!font) return 0;
  const std::vector<PlKerningPair> all = headless::pairsOf(*font);
  // Without an array the call answers how many pairs there are. With one it copies at most count
  // of them: a count of 2 gets the first two of the default four.
  if (!pairs) return static_cast<uint32_t>(all.size());
  const uint32_t n = count < all.size() ? count : static_cast<uint32_t>(all.size());
  std::copy(all.begin(), all.begin() + n, pairs);
  return n;
}
