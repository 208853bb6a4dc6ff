// Decoding of posted buffers into packets.
#pragma once

#include <hwpl16_control.h>

namespace hwpl16 {

// Decodes the 16-bit packets of a post buffer up to its end word; never reads
// past `bytes`.
void DecodePackets(const BYTE* buffer, DWORD bytes, Post& post);
// Adds the packets of a post buffer, and their words, up to its end word (or
// the first packet it cannot read) to the totals, storing nothing.
void CountPackets(const BYTE* buffer, DWORD bytes, unsigned long long& packets, unsigned long long& words);

}  // namespace hwpl16
