// Fuzzes the request dispatcher with streams of requests: codes of the driver's table with random fields, and
// random codes. Each input opens the driver, sends its requests and closes it again. Every record is exactly as
// long as the driver says it reads, so a read or write past it is caught by the address sanitizer.
//
// Input: repeated [selector][length][length bytes of fields from offset 2]; a selector below 0x80 picks a
// code of the table, otherwise the two bytes after the length are the code.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adi_driver.h"
#include "fuzz_station.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

const WORD kCodes[] = {1,   2,   3,   4,    5,    6,    7,    8,    9,    10,   11,   12,   13,  19,
                       23,  24,  25,  31,   32,   38,   39,   40,   44,   45,   47,   51,   57,  65,
                       66,  67,  72,  73,   75,   77,   96,   97,   98,   99,   101,  102,  103, 104,
                       133, 135, 136, 2001, 2005, 2008, 2009, 2010, 2013, 2014, 2015, 2016, 2057};
constexpr size_t kMostRequests = 48;
constexpr size_t kScratchBytes = 64 * 1024;

struct Host {
  HWND window = nullptr;
  HDC dc = nullptr;
  HBRUSH background = nullptr;
  HPALETTE palette = nullptr;
};

DWORD HandleValue(const void* handle) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle)); }

void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void PutDword(BYTE* at, DWORD value) {
  PutWord(at, LOWORD(value));
  PutWord(at + 2, HIWORD(value));
}

const Host& PrepareHost() {
  static Host host;
  if (host.window) return host;
  monitor_db_fuzz::EnsureStation();
  HANDLE ini = CreateFileA("C:\\WINDOWS\\SYSTEM.INI", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char text[] = "[boot]\r\ndisplay.drv=ovx8.drv\r\n";
  DWORD written = 0;
  WriteFile(ini, text, sizeof text - 1, &written, nullptr);
  CloseHandle(ini);
  SetCurrentDirectoryA("C:\\FUZZ");
  if (!LoadLibraryA("hwpl16.DLL") || !LoadLibraryA("hwpl32.DLL")) std::abort();
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "FuzzDrawing";
  RegisterClassA(&wc);
  host.window = CreateWindowExA(0, "FuzzDrawing", "", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  host.dc = GetDC(host.window);
  host.background = CreateSolidBrush(RGB(255, 255, 255));
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } logical = {0x300, 256, {}};
  for (int i = 0; i < 256; ++i) logical.entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 0, 0};
  host.palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
  if (!host.window || !host.dc || !host.background || !host.palette) std::abort();
  return host;
}

std::vector<BYTE> DeviceRecord(const Host& host) {
  std::vector<BYTE> device(172, 0);
  PutDword(&device[0], HandleValue(host.dc));
  PutDword(&device[16], HandleValue(host.window));
  PutDword(&device[20], HandleValue(host.window));
  PutDword(&device[56], HandleValue(host.palette));
  PutDword(&device[64], RGB(255, 255, 255));
  PutDword(&device[68], HandleValue(host.background));
  PutDword(&device[80], HandleValue(host.background));
  PutWord(&device[84], 400);
  PutWord(&device[86], 300);
  PutDword(&device[168], RGB(255, 255, 255));
  return device;
}

// Handles in a record are the host's own and always valid: the fuzzer puts real ones there.
void UseRealHandles(BYTE* record, WORD code, const Host& host) {
  if (code == 135) PutDword(record + 2, HandleValue(host.window));
  if (code == 136) PutDword(record + 2, HandleValue(host.dc));
  if (code == 77) PutDword(record + 4, 0);
}

void Dispatch(CadDriverContext* context, BYTE* device, const BYTE* scratch) {
  std::vector<BYTE> record(scratch, scratch + CadRequestBytes(scratch));
  CadDispatch(context, device, record.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Host& host = PrepareHost();
  std::vector<BYTE> device = DeviceRecord(host);
  CadDriverContext* context = init_dsacad(0);
  if (!context) std::abort();
  static std::vector<BYTE> scratch(kScratchBytes);
  std::memset(scratch.data(), 0, scratch.size());
  PutWord(scratch.data(), 1);
  Dispatch(context, device.data(), scratch.data());
  size_t at = 0;
  for (size_t n = 0; n < kMostRequests && at + 2 <= size; ++n) {
    const BYTE selector = data[at++];
    size_t length = data[at++];
    WORD code = kCodes[selector % (sizeof kCodes / sizeof kCodes[0])];
    if (selector >= 0x80) {
      if (at + 2 > size) break;
      code = static_cast<WORD>(data[at] | data[at + 1] << 8);
      at += 2;
    }
    if (length > size - at) length = size - at;
    std::memset(scratch.data(), 0, scratch.size());
    PutWord(scratch.data(), code);
    std::memcpy(scratch.data() + 2, data + at, length);
    at += length;
    UseRealHandles(scratch.data(), code, host);
    Dispatch(context, device.data(), scratch.data());
  }
  std::memset(scratch.data(), 0, 8);
  PutWord(scratch.data(), 2);
  Dispatch(context, device.data(), scratch.data());
  clsapp_dsacad(context);
  return 0;
}
