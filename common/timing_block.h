// The timing block: one video timing, as the display driver exchanges it (60 bytes of sub-functions 0xC4D8ACD8,
// 0xC4D8ACE1 and 0xC4D8ACE3, fifteen 32-bit words in field order), as the monitor tree keeps it and as the tail of
// an OVX.INF mode record. The escapes, the monitor database, the mode file and the timing arithmetic all use this
// one type.
#pragma once

#include <windows.h>

#include "little_endian.h"

struct TimingBlock {
  LONG pixelClock;  // kHz
  LONG hDisp;       // pixels
  LONG hFrontPorch;
  LONG hSync;
  LONG hBackPorch;
  LONG hOverscan;
  LONG vDisp;  // lines
  LONG vFrontPorch;
  LONG vSync;
  LONG vBackPorch;
  LONG vOverscan;
  LONG overscanEnable;
  LONG interlaceEnable;
  LONG hSyncPolarity;  // 1 negative, 0 positive
  LONG vSyncPolarity;
};

constexpr int kTimingFieldCount = 15;
constexpr int kTimingBlockBytes = 4 * kTimingFieldCount;
static_assert(sizeof(TimingBlock) == kTimingBlockBytes, "fifteen 32-bit fields");

// The fields in exchanged order, for code that reads, writes or names them one by one.
constexpr LONG TimingBlock::*kTimingFields[kTimingFieldCount] = {
    &TimingBlock::pixelClock,     &TimingBlock::hDisp,          &TimingBlock::hFrontPorch,
    &TimingBlock::hSync,          &TimingBlock::hBackPorch,     &TimingBlock::hOverscan,
    &TimingBlock::vDisp,          &TimingBlock::vFrontPorch,    &TimingBlock::vSync,
    &TimingBlock::vBackPorch,     &TimingBlock::vOverscan,      &TimingBlock::overscanEnable,
    &TimingBlock::interlaceEnable, &TimingBlock::hSyncPolarity, &TimingBlock::vSyncPolarity};

inline bool operator==(const TimingBlock& a, const TimingBlock& b) {
  for (LONG TimingBlock::*field : kTimingFields)
    if (a.*field != b.*field) return false;
  return true;
}

// The 60-byte form: fifteen 32-bit words.
inline TimingBlock ReadTimingBlock(LittleEndianReader& in) {
  TimingBlock timing{};
  for (LONG TimingBlock::*field : kTimingFields) timing.*field = in.Long32();
  return timing;
}

inline void WriteTimingBlock(LittleEndianWriter& out, const TimingBlock& timing) {
  for (LONG TimingBlock::*field : kTimingFields) out.Long32(timing.*field);
}
