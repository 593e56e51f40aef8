// kxString: block layout, sharing and release order, in-place reuse against the size class,
// failed and null assignment, self-copy, a text taken from the string's own block, and the
// 256th holder of a block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/heap.h"
#include "core/mem.h"
#include "core/string.h"

namespace {

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kxMemInit(), 0); }
  void TearDown() override {
    kxHeapFailNone();
    kxMemShutdown();
  }
};

uint32_t header(const kxString& s) {
  uint32_t word;
  std::memcpy(&word, s.Text() - 4, sizeof word);
  return word;
}
uint32_t refs(const kxString& s) { return header(s) & 0xFF; }
const void* blockOf(const kxString& s) { return s.Text() - 4; }
uint32_t liveIn16ByteClass() { return kxMemPools()[3]->LiveCount(); }

TEST_F(StringTest, EightCharactersMakeASize9BlockFromThe16ByteClass) {
  kxString s;
  const char* chars = s.Assign("abcdefgh");
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(chars, s.Text());
  EXPECT_STREQ(s.Text(), "abcdefgh");
  EXPECT_EQ(s.Length(), 8u);
  EXPECT_EQ(header(s) >> 8, 9u);
  EXPECT_EQ(refs(s), 1u);
  EXPECT_EQ(kxBlockSize(blockOf(s)), 16u);  // 13 bytes asked
  EXPECT_EQ(liveIn16ByteClass(), 1u);
}

TEST_F(StringTest, EmptyStringHasNoTextAndLengthZero) {
  kxString s;
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(s.Length(), 0u);
  s.Release();  // nothing to drop
  EXPECT_EQ(s.Text(), nullptr);
}

TEST_F(StringTest, ReuseInPlaceNeedsOneSpareByteInTheClass) {
  struct Case {
    const char* text;
    bool reused;
  };
  // 16 > 4 + 10 + 1 reuses the block; 16 is not > 4 + 11 + 1.
  for (const Case& c : {Case{"0123456789", true}, Case{"0123456789a", false}}) {
    kxString s;
    s.Assign("12345678");
    const void* before = blockOf(s);
    ASSERT_EQ(kxBlockSize(before), 16u);
    s.Assign(c.text);
    EXPECT_EQ(blockOf(s) == before, c.reused) << c.text;
    EXPECT_STREQ(s.Text(), c.text);
    EXPECT_EQ(header(s) >> 8, std::strlen(c.text) + 1);
    EXPECT_EQ(refs(s), 1u);
    s.Release();
    EXPECT_EQ(liveIn16ByteClass(), 0u) << c.text;
  }
}

TEST_F(StringTest, HeapBlocksAreNeverReused) {
  kxString s;
  const std::string longer(70, 'x'), shorter(65, 'y');
  s.Assign(longer.c_str());
  const void* before = blockOf(s);
  EXPECT_EQ(kxBlockSize(before), 0u);
  const int64_t live = kxHeapLive();
  s.Assign(shorter.c_str());  // would fit, but a heap block reports no room
  EXPECT_NE(blockOf(s), before);
  EXPECT_EQ(kxHeapLive(), live);  // the old block went back
  EXPECT_EQ(s.Text(), shorter);
}

TEST_F(StringTest, BoundedCopyStopsAtZeroAndFillsTheRest) {
  kxString s;
  const char source[] = {'a', 'b', 0, 'c', 'd'};
  s.Assign(source, 5);
  EXPECT_EQ(s.Length(), 5u);
  EXPECT_EQ(std::memcmp(s.Text(), "ab\0\0\0\0", 6), 0);
  s.Assign("wxyz", 2);  // only n bytes, then the zero
  EXPECT_EQ(s.Length(), 2u);
  EXPECT_STREQ(s.Text(), "wx");
}

TEST_F(StringTest, CopySharesAndTheLastReleaseGivesTheBlockBack) {
  kxString a;
  a.Assign("shared12");
  kxString b;
  b = a;
  EXPECT_EQ(b.Text(), a.Text());
  EXPECT_EQ(refs(a), 2u);
  EXPECT_EQ(header(a) >> 8, 9u);  // the count's change leaves the size alone
  a.Release();
  EXPECT_EQ(a.Text(), nullptr);
  EXPECT_EQ(refs(b), 1u);
  EXPECT_STREQ(b.Text(), "shared12");
  EXPECT_EQ(liveIn16ByteClass(), 1u);
  b.Release();
  EXPECT_EQ(liveIn16ByteClass(), 0u);
}

TEST_F(StringTest, CopyOntoItselfChangesNothing) {
  kxString s;
  s.Assign("self");
  kxString& same = s;
  s = same;
  EXPECT_EQ(refs(s), 1u);
  EXPECT_STREQ(s.Text(), "self");
}

TEST_F(StringTest, CopyOverATextReleasesTheOldBlock) {
  kxString a, b;
  a.Assign("first---");
  b.Assign("second--");
  b = a;
  EXPECT_EQ(liveIn16ByteClass(), 1u);
  EXPECT_EQ(refs(a), 2u);
  kxString empty;
  a = empty;  // copying the empty string empties the destination
  EXPECT_EQ(a.Text(), nullptr);
  EXPECT_EQ(refs(b), 1u);
}

TEST_F(StringTest, NullTextLeavesTheOldText) {
  kxString s;
  s.Assign("kept");
  EXPECT_EQ(s.Assign(nullptr), nullptr);
  EXPECT_EQ(s.Assign(nullptr, 3), nullptr);
  EXPECT_STREQ(s.Text(), "kept");
  EXPECT_EQ(s.Length(), 4u);
}

TEST_F(StringTest, FailedAssignLeavesTheOldText) {
  kxString s;
  s.Assign("kept");
  const void* before = blockOf(s);
  kxHeapFailFrom(1);
  // A longer text needs a new block and none can be had: the 64-byte class cannot obtain its
  // first chunk and the heap refuses too.
  EXPECT_EQ(s.Assign("a text needing a larger block"), nullptr);
  EXPECT_GE(kxHeapFailures(), 2u);
  kxHeapFailNone();
  EXPECT_EQ(blockOf(s), before);
  EXPECT_STREQ(s.Text(), "kept");
  EXPECT_EQ(refs(s), 1u);
}

TEST_F(StringTest, OverlongTextIsRefused) {
  kxString s;
  s.Assign("kept");
  static const char big[] = "x";
  EXPECT_EQ(s.Assign(big, kxString::kMaxLength + 1), nullptr);
  EXPECT_STREQ(s.Text(), "kept");
}

TEST_F(StringTest, TextFromTheStringsOwnBlock) {
  // 11 characters fill the 16-byte block, so assigning the string's own text needs a new
  // block; the old one goes back only after the copy (released first, the pool would hand the
  // same block straight back with its first bytes overwritten by the free-list link).
  kxString s;
  s.Assign("hello world");
  s.Assign(s.Text());
  EXPECT_STREQ(s.Text(), "hello world");
  // In place, the source overlapping the destination.
  s.Assign("abcdefgh");
  s.Assign(s.Text() + 2);
  EXPECT_STREQ(s.Text(), "cdefgh");
}

TEST_F(StringTest, SharedBlockIsNotOverwrittenByAssign) {
  kxString a, b;
  a.Assign("eight ch");
  b = a;
  b.Assign("two");  // would fit in place, but a still holds the block
  EXPECT_STREQ(a.Text(), "eight ch");
  EXPECT_STREQ(b.Text(), "two");
  EXPECT_EQ(refs(a), 1u);
  EXPECT_EQ(refs(b), 1u);
}

TEST_F(StringTest, The256thHolderTakesItsOwnCopy) {
  kxString s;
  s.Assign("many");
  std::vector<kxString> holders(254, s);  // 255 holders in all
  ASSERT_EQ(refs(s), 255u);
  kxString extra(s);
  EXPECT_NE(extra.Text(), s.Text());
  EXPECT_STREQ(extra.Text(), "many");
  EXPECT_EQ(refs(s), 255u);
  EXPECT_EQ(refs(extra), 1u);
  holders.clear();
  EXPECT_EQ(refs(s), 1u);
  EXPECT_STREQ(s.Text(), "many");
  s.Release();
  extra.Release();
  EXPECT_EQ(liveIn16ByteClass(), 0u);
}

}  // namespace
