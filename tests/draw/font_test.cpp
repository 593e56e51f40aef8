// kxFont: the contrast curve, the layout of a glyph's four phase images, the 4 x 4 reduction
// with saturation, the request made of the system, the kerning hash table, failure without
// leaks at every allocation, and the registry's destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/heap.h"
#include "core/mem.h"
#include "draw/font.h"
#include "tests/support/headless_test.h"

namespace {

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    ASSERT_EQ(kxMemInit(), 0);
  }
  void TearDown() override {
    kxHeapFailNone();
    kxMemShutdown();
    headless::reset();
  }
};

// The bytes of code c's block.
std::vector<uint8_t> blockOf(const kxFont& font, uint32_t c) {
  const kxArray<int32_t>& offsets = font.GlyphOffsets();
  const uint32_t begin = static_cast<uint32_t>(offsets[c]);
  const uint32_t end =
      c + 1 < offsets.Count() ? static_cast<uint32_t>(offsets[c + 1]) : font.Coverage().Count();
  return std::vector<uint8_t>(font.Coverage().Data() + begin, font.Coverage().Data() + end);
}

uint32_t reachableEntries(const kxFont& font) {
  uint32_t n = 0;
  if (!font.Buckets()) return 0;
  for (uint32_t b = 0; b < font.BucketCount(); ++b)
    for (const KernEntry* e = font.Buckets()[b]; e; e = e->next) ++n;
  return n;
}

TEST(FontContrast, CurveAt1_4) {
  int32_t t[256];
  kxFont::ContrastTable(1.4f, t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(t[128], 100);
  EXPECT_EQ(t[254], 250);
  EXPECT_EQ(t[255], 255);
  for (int v = 1; v < 256; ++v) {
    EXPECT_LE(t[v - 1], t[v]) << v;  // rising
    EXPECT_LE(t[v], v) << v;         // below the diagonal: partial coverage gets lighter
  }
}

TEST(FontContrast, GammaOneIsTheIdentity) {
  int32_t t[256];
  kxFont::ContrastTable(1.0f, t);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v) << v;
}

TEST(FontLayout, PhaseImagesOfABlock) {
  struct Case {
    uint32_t w, h;
    int32_t oy;
    uint32_t yoff, xphase, cw, rows;
    uint32_t widths[4];
    uint32_t block;
  };
  const Case cases[] = {
      {5, 6, 6, 2, 0, 2, 2, {2, 2, 2, 2}, 16},  // four images of 2 x 2
      {6, 4, 4, 0, 1, 2, 1, {2, 2, 2, 3}, 9},   // the last phase needs one more column
      {0, 0, 0, 0, 3, 0, 0, {0, 1, 1, 1}, 0},   // w = 0 gives xphase 3
      {4, 1, -3, 3, 3, 1, 1, {1, 2, 2, 2}, 7},  // black box below the baseline
      {1, 1, 0, 0, 0, 1, 1, {1, 1, 1, 1}, 4},
  };
  for (const Case& c : cases) {
    const PlGlyphMetrics m = {c.w, c.h, 0, c.oy, 0, 0};
    const kxGlyphLayout layout = kxLayoutGlyph(m);
    SCOPED_TRACE(::testing::Message() << "w " << c.w << " h " << c.h << " oy " << c.oy);
    EXPECT_EQ(layout.yoff, c.yoff);
    EXPECT_EQ(layout.xphase, c.xphase);
    EXPECT_EQ(layout.cw, c.cw);
    EXPECT_EQ(layout.rows, c.rows);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(layout.ImageWidth(i), c.widths[i]) << i;
    EXPECT_EQ(layout.BlockSize(), c.block);
    EXPECT_EQ(layout.BlockSize(), (c.w + 3) * c.rows);
  }
}

// Glyphs given to the backend, reduced with the identity curve so the sums show.
TEST_F(FontTest, ReductionIntoRowsColumnsAndPhases) {
  // 5 x 6, top 6 above the baseline: only column 0 inked, row y with value y + 1. Rows 0-1
  // fall into output row 0 (1 + 2), rows 2-5 into output row 1 (3 + 4 + 5 + 6), in every phase.
  std::vector<uint8_t> rows(8 * 6, 0);
  for (int y = 0; y < 6; ++y) rows[y * 8] = static_cast<uint8_t>(y + 1);
  headless::setGlyph('A', {5, 6, 0, 6, 6, 0}, rows);
  // 6 x 1, columns valued 1..6: phase i moves column x into output column (x + i) div 4.
  headless::setGlyph('B', {6, 1, 0, 1, 7, 0}, {1, 2, 3, 4, 5, 6, 0, 0});
  // A 4 x 4 patch of 16: 256 in one output pixel saturates at 255.
  headless::setGlyph('C', {4, 4, 0, 4, 5, 0}, std::vector<uint8_t>(16, 16));
  // A black box but no bitmap: blank, not what the previous glyph left in the work buffer.
  headless::setGlyph('D', {3, 3, 0, 3, 4, 0}, {});
  // The first request for 'E' fails: its metrics are stored as zeros, an empty glyph.
  headless::failCall("GetGlyphOutline", 1, 'E');

  kxFont font("Arial", 7, 1.0f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  EXPECT_EQ(blockOf(font, 'A'),
            (std::vector<uint8_t>{3, 0, 18, 0, 3, 0, 18, 0, 3, 0, 18, 0, 3, 0, 18, 0}));
  EXPECT_EQ(blockOf(font, 'B'), (std::vector<uint8_t>{10, 11, 6, 15, 3, 18, 1, 14, 6}));
  EXPECT_EQ(blockOf(font, 'C'), (std::vector<uint8_t>{255, 192, 64, 128, 128, 64, 192}));
  EXPECT_EQ(blockOf(font, 'D'), std::vector<uint8_t>(6, 0));
  const PlGlyphMetrics& e = font.GlyphMetrics()['E'];
  EXPECT_EQ(e.blackBoxX | e.blackBoxY | static_cast<uint32_t>(e.originX | e.originY), 0u);
  EXPECT_TRUE(blockOf(font, 'E').empty());
}

TEST_F(FontTest, FirstCodeWithoutMetricsStillBuilds) {
  // Code 0's empty block comes before any coverage storage exists.
  headless::failCall("GetGlyphOutline", 1, 0);
  kxFont font("Arial", 7, 1.4f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  EXPECT_EQ(font.GlyphOffsets()[1], 0);
  EXPECT_GT(font.Coverage().Count(), 0u);
}

TEST_F(FontTest, SaturatedPixelStays255AfterTheCurve) {
  headless::setGlyph('C', {4, 4, 0, 4, 5, 0}, std::vector<uint8_t>(16, 16));
  kxFont font("Arial", 7, 1.4f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  EXPECT_EQ(blockOf(font, 'C')[0], 255);
}

TEST_F(FontTest, BuildsFromTheRequestedFont) {
  // One glyph 13 four-times pixels below the baseline reaches 4 output rows down.
  headless::setGlyph('q', {4, 10, 0, -3, 5, 0}, std::vector<uint8_t>(40, 8));
  kxFont font("Arial", 7, 1.4f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  const std::vector<headless::Call> created = headless::callsNamed("CreateFontIndirect");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].args, (std::vector<int64_t>{28, 400, 0, PL_PROOF_QUALITY}));
  EXPECT_EQ(created[0].text, "Arial");
  ASSERT_EQ(headless::callsNamed("SetBkMode").size(), 1u);
  EXPECT_EQ(headless::callsNamed("SetBkMode")[0].args[0], PL_TRANSPARENT);
  // Two passes over codes 0..127; the second only for glyphs with a block.
  const std::vector<headless::Call> glyphs = headless::callsNamed("GetGlyphOutline");
  ASSERT_GE(glyphs.size(), 128u);
  for (uint32_t c = 0; c < 128; ++c) {
    EXPECT_EQ(glyphs[c].args, (std::vector<int64_t>{c, PL_GGO_GRAY4_BITMAP, 0})) << c;
  }
  EXPECT_EQ(font.MaxDescent(), 4);
  EXPECT_STREQ(font.FaceName().Text(), "Arial");
  EXPECT_EQ(font.CellHeight(), 7);
  // Nothing of the system is left held.
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(FontTest, GlyphBlocksLieBackToBack) {
  kxFont font("Arial", 7, 1.4f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  const kxArray<int32_t>& offsets = font.GlyphOffsets();
  ASSERT_EQ(offsets.Count(), 128u);
  ASSERT_EQ(font.GlyphMetrics().Count(), 128u);
  EXPECT_EQ(offsets[0], 0);
  uint32_t inked = 0;
  for (uint32_t c = 0; c < 128; ++c) {
    const uint32_t size = kxLayoutGlyph(font.GlyphMetrics()[c]).BlockSize();
    const uint32_t next =
        c + 1 < 128 ? static_cast<uint32_t>(offsets[c + 1]) : font.Coverage().Count();
    EXPECT_EQ(next - static_cast<uint32_t>(offsets[c]), size) << c;
    for (uint8_t v : blockOf(font, c)) inked += v != 0;
  }
  EXPECT_GT(inked, 0u);
}

// What the font relies on from the backend's glyphs: the size asked without a buffer is h rows
// padded to 4 bytes, the bitmap has the 17 levels, a short buffer is refused, and glyphs
// follow the cell height.
TEST_F(FontTest, BackendGlyphsInTheGrayFormat) {
  PlDC dc = plGetDC(nullptr);
  const PlMat2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  uint32_t widths[2] = {0, 0};
  for (int32_t height : {28, 56}) {
    PlLogFont request = {};
    request.height = height;
    PlGdiObject font = plCreateFontIndirect(&request);
    plSelectObject(dc, font);
    PlGlyphMetrics m = {};
    const uint32_t size =
        plGetGlyphOutline(dc, 'W', PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &identity);
    const uint32_t pitch = (m.blackBoxX + 3) & ~3u;
    ASSERT_GT(m.blackBoxX * m.blackBoxY, 0u);
    EXPECT_EQ(size, pitch * m.blackBoxY) << height;
    std::vector<uint8_t> bits(size, 0xEE);
    EXPECT_EQ(plGetGlyphOutline(dc, 'W', PL_GGO_GRAY4_BITMAP, &m, size - 1, bits.data(), &identity),
              PL_GDI_ERROR);
    ASSERT_EQ(plGetGlyphOutline(dc, 'W', PL_GGO_GRAY4_BITMAP, &m, size, bits.data(), &identity),
              size);
    for (uint32_t i = 0; i < size; ++i) {
      EXPECT_LE(bits[i], 16) << i;
      if (i % pitch >= m.blackBoxX) {
        EXPECT_EQ(bits[i], 0) << "padding " << i;
      }
    }
    widths[height == 56] = m.blackBoxX;
    plDeleteObject(font);
  }
  EXPECT_GT(widths[1], widths[0]);
  plReleaseDC(nullptr, dc);
}

TEST_F(FontTest, KerningPairsChainInTheirBuckets) {
  // (48, 74) falls into the same bucket as (65, 86) and so comes first in its chain.
  headless::setKerningPairs({{65, 86, -2}, {86, 65, -1}, {0, 0, 5}, {48, 74, 3}});
  kxFont font("Arial", 7, 1.4f, 400, 0);
  ASSERT_EQ(font.Built(), 1);
  ASSERT_NE(font.Buckets(), nullptr);
  EXPECT_EQ(font.BucketCount(), 521u);
  EXPECT_EQ(font.KernCount(), 4u);
  EXPECT_EQ(reachableEntries(font), 4u);
  struct Expected {
    uint32_t bucket;
    std::vector<int32_t> chain;  // first, second, amount of each entry from the head
  };
  for (const Expected& x : {Expected{169, {48, 74, 3, 65, 86, -2}}, Expected{202, {86, 65, -1}},
                            Expected{0, {0, 0, 5}}}) {
    std::vector<int32_t> chain;
    for (const KernEntry* e = font.Buckets()[x.bucket]; e; e = e->next)
      chain.insert(chain.end(), {e->first, e->second, e->amount});
    EXPECT_EQ(chain, x.chain) << "bucket " << x.bucket;
  }
}

TEST_F(FontTest, CellHeightZeroFails) {
  kxFont font("Arial", 0, 1.4f, 400, 0);
  EXPECT_EQ(font.Built(), 0);
  EXPECT_EQ(font.Build("Arial", 0, 1.4f, 400, 0), 4);
  EXPECT_EQ(font.Built(), 0);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(FontTest, NoFontFromTheSystemFailsAndReleasesWhatWasTaken) {
  for (const char* call : {"CreateFontIndirect", "GetDC"}) {
    headless::reset();
    headless::failCall(call);
    kxFont font("Arial", 7, 1.4f, 400, 0);
    EXPECT_EQ(font.Built(), 0) << call;
    EXPECT_EQ(headless::liveGdiObjects(), 0) << call;
    EXPECT_EQ(headless::liveDCs(), 0) << call;
  }
}

TEST_F(FontTest, LongFaceNameIsCutToFitTheRequest) {
  const std::string face = "A face name of more than thirty-one characters";
  kxFont font(face.c_str(), 7, 1.4f, 400, 1);
  const std::vector<headless::Call> created = headless::callsNamed("CreateFontIndirect");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].text, face.substr(0, 31));
  EXPECT_EQ(created[0].args[2], 1);  // italic
  EXPECT_EQ(font.FaceName().Text(), face);
}

TEST_F(FontTest, EveryRefusedAllocationLeavesNothingBehind) {
  { kxFont warm("Arial", 7, 1.4f, 400, 0); }  // the face string's size class gets its chunk
  const int64_t live = kxHeapLive();
  const uint64_t before = kxHeapAllocations();
  { kxFont font("Arial", 7, 1.4f, 400, 0); }
  const uint64_t allocations = kxHeapAllocations() - before;
  ASSERT_GT(allocations, 10u);
  for (uint64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(::testing::Message() << "allocation " << n << " refused");
    kxHeapFailAt(n);
    {
      kxFont font("Arial", 7, 1.4f, 400, 0);
      kxHeapFailNone();
      EXPECT_EQ(font.KernCount(), reachableEntries(font));
      if (n == 1) {  // the kerning pool's record: a font without a kerning table
        EXPECT_EQ(font.Built(), 1);
        EXPECT_EQ(font.Buckets(), nullptr);
        EXPECT_EQ(font.KernCount(), 0u);
      }
    }
    EXPECT_EQ(kxHeapLive(), live);
    EXPECT_EQ(headless::liveGdiObjects(), 0);
    EXPECT_EQ(headless::liveDCs(), 0);
  }
}

TEST_F(FontTest, DestroyFontsEmptiesTheRegistry) {
  { kxFont warm("Arial", 7, 1.4f, 400, 0); }  // the face string's size class gets its chunk
  const int64_t live = kxHeapLive();
  for (int i = 0; i < 2; ++i) {
    void* memory = kxAlloc(sizeof(kxFont));
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(fontRegistry.Add(new (memory) kxFont("Arial", 7, 1.4f, 400, 0)), nullptr);
  }
  ASSERT_NE(fontRegistry.Add(nullptr), nullptr);  // skipped
  EXPECT_EQ(kxDestroyFonts(), 0);
  EXPECT_EQ(fontRegistry.Count(), 0u);
  EXPECT_EQ(kxHeapLive(), live);
}

}  // namespace
