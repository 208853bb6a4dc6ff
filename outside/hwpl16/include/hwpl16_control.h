// The stand-in for the adapter's 16-bit acceleration library, hwpl16.DLL, as
// tests and the station see it: what it answers, and a record of every call.
//
// The library is reached through the universal thunk (UTInit, UTProc) and
// implements the function numbers of hwpl_blocks.h. Get its control with
// hwpl16::LoadControl().
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace hwpl16 {

// How the library answers; Reset restores these values.
struct Settings {
  bool initFails = false;             // UTInit answers 0
  int allocationsBeforeFailure = -1;  // buffers, clip lists, contexts, light sources; -1: never fail
  bool accelerated = true;            // orvDisplayInit
  WORD loadStatus = 0;                // orvLoadHWPL: 0 loads, else the status it reports
  bool postsFail = false;             // orvPostBuffer answers 0
  std::optional<DWORD> answer;        // answer every call with this, doing nothing
  // Hardware description. Unset, the screen's size is the station adapter's
  // desktop and its flags say palette mode on an 8-bit desktop, smooth allowed.
  BYTE colourModeCode = 0;  // high nibble of byte 4
  std::optional<WORD> screenWidth;
  std::optional<WORD> screenHeight;
  std::optional<BYTE> screenFlags;
  // Command-list sub-blocks 1, 3 and 0x21.
  WORD linePitch = 5120;
  WORD maxLineCount = 1023;
  DWORD videoBase = 0xE0000000;
  // orvGetInfo's answers.
  DWORD infoValues[4] = {0x0201, 0x00800000, 1280, 1024};
  // Posted drawing packets are drawn into the station's screen.
  bool draw = true;
  // For benchmarks: nothing is drawn or logged, calls, posts, packets and words are only counted.
  bool countOnly = false;
  // The most entries each log (inits, calls, posts, captured rectangles) keeps; older ones are dropped.
  size_t logLimit = 4096;
};

// Totals since the last Reset, kept in every mode (logs may have dropped entries).
struct Counts {
  unsigned long long calls = 0;
  unsigned long long posts = 0;
  unsigned long long packets = 0;  // decoded from posts, up to each end word
  unsigned long long words = 0;    // the words of those packets
};

// One UTProc call as the 16-bit side saw it.
struct Call {
  DWORD function = 0;
  DWORD segBlock = 0;           // the block's 16:16 pointer; 0 for none
  const void* block = nullptr;  // its flat address, when the pointer was valid
  std::vector<BYTE> bytes;      // the block's bytes, as long as the function's block is
  DWORD result = 0;
};

struct Packet {
  std::vector<WORD> words;  // from the opcode word on
  WORD opcode() const { return words.empty() ? 0 : words[0]; }
};

// One orvPostBuffer, decoded.
struct Post {
  DWORD buffer = 0;
  DWORD count = 0;
  DWORD flags = 0;
  std::vector<Packet> packets;
  bool ended = false;   // an end word was found
  std::string problem;  // why decoding stopped early ("" when it did not)
};

struct Init {
  DWORD callbackTo32 = 0;  // the callback UTInit was given (0: none)
  DWORD segBuffer = 0;
};

// Source rectangle of a blend surface: x of its left and right columns and the
// video memory addresses of its first and last line.
struct SurfaceRect {
  DWORD left, startAddress, right, endAddress;
};

class Control {
 public:
  // Frees every handle, forgets the record and restores the settings.
  virtual void Reset() = 0;
  virtual Settings& settings() = 0;
  virtual std::vector<Init> inits() = 0;
  virtual std::vector<Call> calls() = 0;
  virtual std::vector<Post> posts() = 0;
  virtual void ClearRecord() = 0;
  // The rectangles last installed on a clip list with orvSetCL (left, top, right, bottom).
  virtual std::vector<RECT> clipRects(DWORD clipList) = 0;
  virtual bool IsLive(DWORD handle) = 0;
  // Locks held on all handles together.
  virtual int lockCount() = 0;
  // Makes a surface with a rectangle list for orvBlendCL; its handle.
  virtual DWORD NewBlendSurface(const std::vector<SurfaceRect>& rects) = 0;
  // Every rectangle the capture stored, in order (inclusive screen coordinates).
  virtual std::vector<RECT> captured() = 0;
  virtual Counts counts() = 0;

 protected:
  ~Control() = default;
};

}  // namespace hwpl16

extern "C" hwpl16::Control* WINAPI Hwpl16Control(void);

namespace hwpl16 {

// Loads hwpl16.DLL (one more reference for the caller's process; its handle in `module` when asked) and returns
// its control; null when the library or its control export is missing.
inline Control* LoadControl(HMODULE* module = nullptr) {
  HMODULE library = LoadLibraryA("hwpl16.DLL");
  if (module) *module = library;
  if (!library) return nullptr;
  auto get = reinterpret_cast<Control*(WINAPI*)()>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Hwpl16Control")));
  return get ? get() : nullptr;
}

}  // namespace hwpl16
