// State the acceleration path's files share: the hardware description, the two
// post buffers and the little-endian word helpers. Process-wide, one driver.
#pragma once

#include <windows.h>

#include "hardware_path.h"

namespace cad_hw {

struct PostBuffer {
  DWORD handle = 0;     // orvAllocBuffer
  WORD* words = nullptr;  // its flat memory (orvGetFlatPtr), 16-bit words
  UINT capacityWords = 0;
};

struct HardwareState {
  CadHwDescription description = {};
  BOOL started = FALSE;
  BOOL ready = FALSE;  // buffers and the full-screen surface set up
  BOOL wide = FALSE;   // 32-bit display-list coordinates
  PostBuffer immediate;
  PostBuffer batch;
  UINT batchLength = 0;  // words
  CadSurface fullScreen = {};
  CadSurface* current = nullptr;
  CadFlushHooks hooks = {};
  // The surface-mode packet is posted only when mode or context changes.
  DWORD lastModeContext = 0;
  DWORD lastMode = 0xFFFFFFFF;
};

HardwareState& Hw();

// Buffer sizes: 4097 units of 32 bits; a batch holds 8192 words and its end word.
constexpr DWORD kBufferUnits = 4097;

inline void PutContext(WORD* out, DWORD context) {
  out[0] = LOWORD(context);
  out[1] = HIWORD(context);
}
inline DWORD GetContext(const WORD* at) { return at[0] | static_cast<DWORD>(at[1]) << 16; }
inline void PutDword(WORD* out, DWORD value) { PutContext(out, value); }

// Packet words of a display-list packet from its first two words; 0 for an
// opcode that is not one of them.
UINT ListPacketWords(WORD opcode, WORD second);

// Posts the words on the immediate buffer with `end` (a 32-bit 1 for
// immediate posts) after them; the count passed is `units`.
BOOL PostWords(const WORD* words, UINT n);

// Posts the surface-mode packet for context when it differs from the last one.
BOOL PostSurfaceModeOn(DWORD context, WORD mode);

// Forgets the surfaces and the colour state (at release).
void ResetSurfaces();

}  // namespace cad_hw
