// The little-endian reader and writer that every file and driver buffer goes through, and the timing block's
// 60-byte form.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "little_endian.h"
#include "timing_block.h"

namespace {

TEST(LittleEndianReader, ReadsFieldsInOrderLowByteFirst) {
  const BYTE bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'};
  LittleEndianReader in(bytes, sizeof bytes);
  EXPECT_EQ(0x1234, in.Word16());
  EXPECT_EQ(0x12345678u, in.Word32());
  EXPECT_EQ(-2, in.Long32());
  char two[2];
  in.Bytes(two, 2);
  EXPECT_EQ(0, std::memcmp(two, "ab", 2));
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(0u, in.remaining());
}

// A field past the end reads as zeros and consumes nothing; so does every later field, even one that would fit,
// so that offset() names where the record first ran short.
TEST(LittleEndianReader, RunningPastTheEndStopsTheReader) {
  const BYTE bytes[] = {1, 0, 0, 2, 3};
  LittleEndianReader in(bytes, sizeof bytes);
  EXPECT_EQ(1, in.Word16());
  EXPECT_EQ(0u, in.Word32());
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(2u, in.offset());
  EXPECT_EQ(0, in.Word16());
  char text[4] = {'x', 'x', 'x', 'x'};
  in.Text(text, sizeof text);
  EXPECT_STREQ("", text);
  BYTE raw[2] = {9, 9};
  in.Bytes(raw, 2);
  EXPECT_EQ(0, raw[0] | raw[1]);
  EXPECT_EQ(2u, in.offset());

  LittleEndianReader empty(nullptr, 0);
  EXPECT_EQ(0u, empty.Word32());
  EXPECT_FALSE(empty.ok());
}

TEST(LittleEndianReader, TextFieldsAreCutAndAlwaysTerminated) {
  struct Case {
    const char* name;
    std::vector<BYTE> field;
    const char* expected;
  } cases[] = {
      {"ends at its first NUL", {'a', 'b', 0, 'c', 'd'}, "ab"},
      {"fills the field", {'a', 'b', 'c', 'd', 'e'}, "abcd"},
      {"empty", {0, 'z', 'z', 'z', 'z'}, ""},
  };
  for (const Case& c : cases) {
    LittleEndianReader in(c.field.data(), static_cast<DWORD>(c.field.size()));
    char text[5];
    std::memset(text, 'q', sizeof text);
    in.Text(text, sizeof text);
    EXPECT_STREQ(c.expected, text) << c.name;
    for (size_t i = std::strlen(c.expected); i < sizeof text; ++i) EXPECT_EQ(0, text[i]) << c.name << " byte " << i;
    EXPECT_EQ(5u, in.offset()) << c.name;
  }
}

TEST(LittleEndianWriter, WritesFieldsAndPadsTexts) {
  BYTE bytes[16];
  std::memset(bytes, 0xAA, sizeof bytes);
  LittleEndianWriter out(bytes, sizeof bytes);
  out.Word16(0x11234);  // only the low 16 bits
  out.Word32(0x12345678);
  out.Text("abcdef", 4);  // cut to three characters and a NUL
  out.Text("x", 3);
  out.Zeros(2);
  out.Long32(-1);  // does not fit the one byte left
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(15u, out.size());
  const BYTE expected[16] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c', 0, 'x', 0, 0, 0, 0, 0xAA};
  EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
  out.Word16(7);  // would fit, but the writer stopped at the first field that did not
  EXPECT_EQ(0xAA, bytes[15]);
  EXPECT_EQ(15u, out.size());
}

TEST(TimingBlockForm, SixtyBytesOfWordsInFieldOrder) {
  TimingBlock timing{};
  for (int i = 0; i < kTimingFieldCount; ++i) timing.*kTimingFields[i] = 0x01020300 + i;
  timing.vSyncPolarity = -1;
  BYTE bytes[kTimingBlockBytes + 1] = {};
  LittleEndianWriter out(bytes, sizeof bytes);
  WriteTimingBlock(out, timing);
  ASSERT_EQ(static_cast<DWORD>(kTimingBlockBytes), out.size());
  const BYTE clock[4] = {0x00, 0x03, 0x02, 0x01}, hDisp[4] = {0x01, 0x03, 0x02, 0x01}, last[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(clock, bytes, 4));
  EXPECT_EQ(0, std::memcmp(hDisp, bytes + 4, 4));
  EXPECT_EQ(0, std::memcmp(last, bytes + 56, 4));

  LittleEndianReader in(bytes, kTimingBlockBytes);
  const TimingBlock back = ReadTimingBlock(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(back == timing);
  TimingBlock other = timing;
  other.interlaceEnable = 1;
  EXPECT_FALSE(other == timing);

  // A short buffer gives zeros from the first missing field on, and says so.
  LittleEndianReader shortIn(bytes, 8);
  const TimingBlock partial = ReadTimingBlock(shortIn);
  EXPECT_FALSE(shortIn.ok());
  EXPECT_EQ(timing.hDisp, partial.hDisp);
  EXPECT_EQ(0, partial.hFrontPorch);
}

}  // namespace
