// Outline font: glyph images at quarter-pixel phases from the system's 17-level gray glyph
// bitmaps, and the font's kerning pairs in a hash table.
#include "draw/font.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/heap.h"
#include "core/mem.h"
#include "core/process_order.h"
#include "core/result.h"
#include "core/single.h"
#include "platform/common/sync.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/windows.h"

// Empty before the program entry; its storage is given back at exit.
KX_PROCESS_OBJECT(KX_ORDER_FONTS) kxArray<kxFont*> fontRegistry;

namespace {

// Gray bitmaps are asked for at four times the cell height and reduced 4 x 4.
constexpr int32_t kScale = 4;
// 4096 entries per pool chunk.
constexpr uint32_t kKernChunk = 4096 * sizeof(KernEntry);
constexpr uint32_t kKeyMultiplier = 42209;

constexpr PlMat2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// What Build takes from the system and the heap; whatever is still held goes back on the way
// out, on success and failure alike.
struct BuildHold {
  PlDC dc = nullptr;
  PlGdiObject font = nullptr;
  uint8_t* work = nullptr;
  PlKerningPair* pairs = nullptr;
  ~BuildHold() {
    if (dc) plReleaseDC(nullptr, dc);
    if (font) plDeleteObject(font);
    kxHeapFree(work);
    kxHeapFree(pairs);
  }
};

// Adds the four-times bitmap (h rows of `pitch` bytes, values 0..16) into the four phase
// images of a zeroed block, saturating at 255.
void ReduceGlyph(const kxGlyphLayout& layout, const uint8_t* source, uint32_t w, uint32_t h,
                 uint32_t pitch, uint8_t* block) {
  for (uint32_t phase = 0; phase < 4; ++phase) {
    uint8_t* image = block + layout.ImageOffset(phase);
    const uint32_t width = layout.ImageWidth(phase);
    for (uint32_t y = 0; y < h; ++y) {
      uint8_t* row = image + (layout.yoff + y) / 4 * width;
      const uint8_t* in = source + y * pitch;
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t& out = row[(x + phase) / 4];
        const uint32_t sum = out + in[x];
        out = static_cast<uint8_t>(sum > 255 ? 255 : sum);
      }
    }
  }
}

}  // namespace

kxGlyphLayout kxLayoutGlyph(const PlGlyphMetrics& m) {
  kxGlyphLayout layout;
  layout.yoff = (0u - static_cast<uint32_t>(m.originY)) & 3u;
  layout.xphase = (m.blackBoxX - 1u) & 3u;
  layout.cw = (m.blackBoxX + 3u) / 4u;
  layout.rows = (layout.yoff + m.blackBoxY + 3u) / 4u;
  return layout;
}

uint32_t kxGlyphLayout::ImageOffset(uint32_t phase) const {
  uint32_t offset = 0;
  for (uint32_t i = 0; i < phase; ++i) offset += ImageWidth(i) * rows;
  return offset;
}

uint32_t kxGlyphLayout::BlockSize() const { return ImageOffset(4); }

void kxFont::ContrastTable(float gamma, int32_t table[256]) {
  const double exponent = 1.0 / static_cast<double>(gamma);
  for (int32_t v = 0; v < 256; ++v) {
    const double power = std::pow(1.0 - v / 255.0, exponent);
    const float product = kxToSingle(255.0 * power);
    table[v] = 255 - static_cast<int32_t>(std::nearbyint(product));  // ties to even
  }
}

kxFont::kxFont(const char* face, int32_t cellHeight_, float gamma_, int32_t weight_,
               uint8_t italic_) {
  void* record = kxHeapAlloc(sizeof(kxPool));
  if (record) {
    kernPool = new (record) kxPool();
    kernPool->Init(sizeof(KernEntry), kKernChunk);
    // Without a bucket array the font has no kerning table; the pool then stays unused.
    if (bucketStore.Resize(kBucketCount * sizeof(KernEntry*), 0)) {
      buckets = static_cast<KernEntry**>(bucketStore.Data());
      for (uint32_t b = 0; b < kBucketCount; ++b) buckets[b] = nullptr;
    }
  }
  Build(face, cellHeight_, gamma_, weight_, italic_);
  plLockInit(&lock);
}

kxFont::~kxFont() {
  plLockDelete(&lock);
  glyphMetrics.Clear();
  glyphOffsets.Clear();
  coverage.Clear();
  if (kernPool) {
    kernPool->Clear();
    kernPool->~kxPool();
    kxHeapFree(kernPool);
    kernPool = nullptr;
  }
  bucketStore.Dispose();
  buckets = nullptr;
  faceName.Release();
}

int32_t kxFont::Build(const char* face, int32_t cellHeight_, float gamma_, int32_t weight_,
                      uint8_t italic_) {
  built = 0;
  maxDescent = 0;
  {
    kxString name;
    name.Assign(face);
    faceName = name;
  }
  cellHeight = cellHeight_;
  gamma = gamma_;
  weight = weight_;
  italic = italic_;

  int32_t curve[256];
  ContrastTable(gamma, curve);

  BuildHold hold;
  hold.dc = plGetDC(nullptr);
  plSetBkMode(hold.dc, PL_TRANSPARENT);
  PlLogFont request;
  std::memset(&request, 0, sizeof request);
  request.height = kScale * cellHeight;
  request.weight = weight;
  request.italic = italic;
  request.quality = PL_PROOF_QUALITY;
  if (face) std::strncpy(request.faceName, face, sizeof request.faceName - 1);  // cut to fit
  hold.font = plCreateFontIndirect(&request);
  plSelectObject(hold.dc, hold.font);

  // First pass: metrics of every code and the largest bitmap. A failed request leaves the
  // metrics zero: an empty glyph.
  uint32_t largest = 0;
  for (uint32_t code = 0; code < kGlyphCount; ++code) {
    PlGlyphMetrics m = {};
    const uint32_t size =
        plGetGlyphOutline(hold.dc, code, PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity);
    if (static_cast<int32_t>(size) > 0 && size > largest) largest = size;
    const int32_t descent = (static_cast<int32_t>(m.blackBoxY) - m.originY + 3) / 4;
    if (descent > maxDescent) maxDescent = descent;
    if (!glyphMetrics.Add(m)) return kxOutOfMemory;
  }
  if (largest == 0 || cellHeight == 0) return kxOutOfMemory;
  hold.work = static_cast<uint8_t*>(kxHeapAlloc(largest));
  if (!hold.work) return kxOutOfMemory;

  // Second pass: each code's block of four phase images, back to back.
  uint32_t pos = 0;
  for (uint32_t code = 0; code < kGlyphCount; ++code) {
    const PlGlyphMetrics m = glyphMetrics[code];
    const kxGlyphLayout layout = kxLayoutGlyph(m);
    const uint32_t blockSize = layout.BlockSize();
    // An array that has nothing to hold yet answers null without having failed.
    const uint32_t end = pos + blockSize;
    if ((!coverage.SetCount(end) && end != 0) || !glyphOffsets.Add(static_cast<int32_t>(pos)))
      return kxOutOfMemory;
    if (blockSize == 0) continue;
    uint8_t* block = coverage.Data() + pos;
    std::memset(block, 0, blockSize);
    PlGlyphMetrics again = {};
    const uint32_t got = plGetGlyphOutline(hold.dc, code, PL_GGO_GRAY4_BITMAP, &again, largest,
                                           hold.work, &kIdentity);
    // Only a bitmap that covers the whole black box is read; otherwise the glyph stays blank
    // rather than take what the work buffer held before.
    const uint32_t pitch = (m.blackBoxX + 3u) & ~3u;
    const uint64_t needed = static_cast<uint64_t>(pitch) * m.blackBoxY;
    if (got != PL_GDI_ERROR && needed <= got && needed <= largest)
      ReduceGlyph(layout, hold.work, m.blackBoxX, m.blackBoxY, pitch, block);
    for (uint32_t k = 0; k < blockSize; ++k) block[k] = static_cast<uint8_t>(curve[block[k]]);
    pos += blockSize;
  }

  // Kerning pairs, each chained at the head of its bucket.
  if (kernPool && buckets) {
    const uint32_t count = plGetKerningPairs(hold.dc, 0, nullptr);
    if (count > 0) {
      hold.pairs = static_cast<PlKerningPair*>(kxHeapAlloc(sizeof(PlKerningPair) * size_t{count}));
      if (!hold.pairs) return kxOutOfMemory;
      uint32_t got = plGetKerningPairs(hold.dc, count, hold.pairs);
      if (got > count) got = count;
      for (uint32_t i = 0; i < got; ++i) {
        const PlKerningPair& pair = hold.pairs[i];
        const uint32_t key = pair.first * 65536u + pair.second;
        const uint32_t bucket = key * kKeyMultiplier % bucketCount;
        // A pair without an entry is left out; the chain stays as it was.
        KernEntry* entry = static_cast<KernEntry*>(kernPool->Alloc());
        if (!entry) continue;
        entry->first = pair.first;
        entry->second = pair.second;
        entry->amount = pair.amount;
        entry->next = buckets[bucket];
        buckets[bucket] = entry;
        ++kernCount;
      }
    }
  }

  plDeleteObject(hold.font);
  hold.font = nullptr;
  plReleaseDC(nullptr, hold.dc);
  hold.dc = nullptr;
  built = 1;
  return kxOk;
}

int32_t kxDestroyFonts() {
  for (uint32_t i = 0; i < fontRegistry.Count(); ++i) {
    kxFont* font = fontRegistry[i];
    if (!font) continue;
    font->~kxFont();
    kxFree(font);
  }
  fontRegistry.Clear();
  return kxOk;
}
