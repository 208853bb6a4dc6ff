// Little-endian fields of files and driver buffers, read and written one by one (never by struct copy).
//
// The reader walks a byte span in order. A field that would run past the end reads as zeros, consumes nothing
// and marks the reader short; every later field then reads as zeros too, so a caller can read a whole record,
// check ok() once, and offset() still tells where the first missing field began. The writer appends to a buffer
// of fixed capacity the same way: a field that does not fit is not written, and neither is anything after it.
#pragma once

#include <windows.h>

#include <string.h>

class LittleEndianReader {
 public:
  LittleEndianReader(const void* data, DWORD size) : data_(static_cast<const BYTE*>(data)), size_(size) {}

  WORD Word16() {
    const BYTE* p = Take(2);
    return p ? static_cast<WORD>(p[0] | p[1] << 8) : 0;
  }
  DWORD Word32() {
    const BYTE* p = Take(4);
    return p ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24 : 0;
  }
  LONG Long32() { return static_cast<LONG>(Word32()); }
  // Raw bytes; zeros when they run past the end.
  void Bytes(void* out, DWORD count) {
    const BYTE* p = Take(count);
    if (p)
      memcpy(out, p, count);
    else
      memset(out, 0, count);
  }
  // A fixed text field of `size` bytes: the text before its first NUL, cut to size - 1 characters; the rest of
  // `field` is zeroed, so the copy is always terminated.
  void Text(char* field, DWORD size) {
    const BYTE* p = Take(size);
    memset(field, 0, size);
    if (!p || size == 0) return;
    DWORD length = 0;
    while (length < size - 1 && p[length]) ++length;
    memcpy(field, p, length);
  }
  void Skip(DWORD count) { Take(count); }

  bool ok() const { return !short_; }  // no field ran past the end
  DWORD offset() const { return at_; }
  DWORD remaining() const { return size_ - at_; }

 private:
  const BYTE* Take(DWORD count) {
    if (short_ || count > size_ - at_) {
      short_ = true;
      return nullptr;
    }
    const BYTE* p = data_ + at_;
    at_ += count;
    return p;
  }

  const BYTE* data_;
  DWORD size_;
  DWORD at_ = 0;
  bool short_ = false;
};

class LittleEndianWriter {
 public:
  LittleEndianWriter(void* data, DWORD capacity) : data_(static_cast<BYTE*>(data)), capacity_(capacity) {}

  void Word16(DWORD value) {
    if (BYTE* p = Take(2)) {
      p[0] = static_cast<BYTE>(value);
      p[1] = static_cast<BYTE>(value >> 8);
    }
  }
  void Word32(DWORD value) {
    if (BYTE* p = Take(4))
      for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
  }
  void Long32(LONG value) { Word32(static_cast<DWORD>(value)); }
  void Bytes(const void* bytes, DWORD count) {
    if (BYTE* p = Take(count)) memcpy(p, bytes, count);
  }
  // A fixed text field of `size` bytes: at most size - 1 characters, NUL-padded.
  void Text(const char* text, DWORD size) {
    BYTE* p = Take(size);
    if (!p || size == 0) return;
    const size_t length = strnlen(text, size - 1);
    memcpy(p, text, length);
    memset(p + length, 0, size - length);
  }
  void Zeros(DWORD count) {
    if (BYTE* p = Take(count)) memset(p, 0, count);
  }

  bool ok() const { return !full_; }  // every field fitted
  DWORD size() const { return at_; }  // bytes written so far

 private:
  BYTE* Take(DWORD count) {
    if (full_ || count > capacity_ - at_) {
      full_ = true;
      return nullptr;
    }
    BYTE* p = data_ + at_;
    at_ += count;
    return p;
  }

  BYTE* data_;
  DWORD capacity_;
  DWORD at_ = 0;
  bool full_ = false;
};
