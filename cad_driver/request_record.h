// A host request record of known size, read and written field by field at byte offsets (little-endian).
// Nothing is read or written past the size: reads beyond it give 0, writes beyond it are dropped.
#pragma once

#include <windows.h>

class CadRequestRecord {
 public:
  CadRequestRecord(BYTE* bytes, UINT size) : bytes_(bytes), size_(bytes ? size : 0) {}
  bool Has(UINT end) const { return end <= size_; }
  WORD Word(UINT at) const { return Has(at + 2) ? static_cast<WORD>(bytes_[at] | bytes_[at + 1] << 8) : 0; }
  SHORT Short(UINT at) const { return static_cast<SHORT>(Word(at)); }
  LONG Long(UINT at) const { return static_cast<LONG>(Word(at) | static_cast<DWORD>(Word(at + 2)) << 16); }
  void PutWord(UINT at, WORD value) {
    if (!Has(at + 2)) return;
    bytes_[at] = static_cast<BYTE>(value);
    bytes_[at + 1] = static_cast<BYTE>(value >> 8);
  }
  void PutStatus(WORD status) { PutWord(2, status); }
  // A refused request answers status 0; one that succeeds leaves the status as the host set it (its
  // fields often share the status word's offset).
  BOOL Refuse() {
    PutStatus(0);
    return FALSE;
  }

 private:
  BYTE* bytes_;
  UINT size_;
};
