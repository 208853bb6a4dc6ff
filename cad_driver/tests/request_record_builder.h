// A request record as a host writes it: little-endian fields at byte offsets, never a struct overlay.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cad_testing {

// A zero-filled buffer of a fixed size with the request code in its first word. Every access goes
// through vector::at, so an offset past the end throws std::out_of_range rather than growing the
// record.
struct Record {
  std::vector<BYTE> bytes;
  Record(WORD code, size_t size) : bytes(size, 0) { Word(0, code); }
  // Little-endian: Word(2, 0x1234) stores 0x34 at 2 and 0x12 at 3.
  Record& Word(size_t at, WORD value) {
    bytes.at(at) = static_cast<BYTE>(value);
    bytes.at(at + 1) = static_cast<BYTE>(value >> 8);
    return *this;
  }
  // Low word first, so -1 fills all four bytes with 0xFF.
  Record& Long(size_t at, LONG value) {
    Word(at, LOWORD(static_cast<DWORD>(value)));
    return Word(at + 2, HIWORD(static_cast<DWORD>(value)));
  }
  // Copies the characters only. The zero fill ends the text when room is left after it.
  Record& Text(size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) bytes.at(at + i) = static_cast<BYTE>(text[i]);
    return *this;
  }
  WORD WordAt(size_t at) const { return static_cast<WORD>(bytes.at(at) | bytes.at(at + 1) << 8); }
  SHORT ShortAt(size_t at) const { return static_cast<SHORT>(WordAt(at)); }
  DWORD LongAt(size_t at) const { return WordAt(at) | static_cast<DWORD>(WordAt(at + 2)) << 16; }
  // The status is the word at offset 2 after Send.
  WORD status() const { return WordAt(2); }
  BYTE* data() { return bytes.data(); }
  UINT size() const { return static_cast<UINT>(bytes.size()); }
};

}  // namespace cad_testing
