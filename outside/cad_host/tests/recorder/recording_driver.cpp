// The recording driver. Record sizes are the interface's own (each ends at the
// record's last field), so a host that sends a shorter record is caught by the
// sanitizer and one with a field at the wrong offset by the tests' tables.
#include <windows.h>

#include "recording_driver.h"

#include <cstring>

namespace {

cadrec::Recorder g_recorder;
BYTE g_descriptor[488];
BYTE g_context[64];

WORD Read16(const BYTE* p, DWORD offset) { return static_cast<WORD>(p[offset] | (p[offset + 1] << 8)); }
void Write16(BYTE* p, DWORD offset, int value) {
  p[offset] = static_cast<BYTE>(value);
  p[offset + 1] = static_cast<BYTE>(static_cast<unsigned>(value) >> 8);
}
void Write32(BYTE* p, DWORD offset, DWORD value) {
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD RecordSize(const BYTE* request) {
  switch (Read16(request, 0)) {
    case 1: case 57: return 54;
    case 2: case 2009: case 13: return 4;
    case 60: return 38;
    case 2001: return 86;
    case 75: return 82;
    case 2008: return 10;
    case 12: return 6 + Read16(request, 4);
    case 31: return 14 + Read16(request, 8);
    case 102: return 20;
    case 38: case 40: case 65: return 16;
    case 44: return 40;
    case 103: case 104: return 24;
    case 97: return 6 + 22 * Read16(request, 4);
    case 101: return 106;
    case 6: return 58;
    case 133: return 10 + 8 * Read16(request, 8);
    case 24: case 47: return 8;
    case 136: return 6;
    default: return 4;
  }
}

void Record(const char* entry, const BYTE* request) {
  cadrec::Call call;
  call.entry = entry;
  if (request) {
    call.code = Read16(request, 0);
    call.bytes.assign(request, request + RecordSize(request));
  }
  g_recorder.calls.push_back(std::move(call));
}

// The initialise reply, with a text cell of 8 x 16 and a menu column 64 pixels wide.
void InitialiseReply(BYTE* device, BYTE* request) {
  int width = Read16(device, 84), height = Read16(device, 86);
  bool menu = Read16(device, 102) != 1;
  int maxX = menu ? width - 64 - 2 : width - 1, maxY = height - 1;
  Write16(device, 88, width / 8);
  Write16(device, 90, height / 16);
  Write16(device, 92, 8);
  Write16(device, 94, 16);
  Write16(request, 12, maxX);
  Write16(request, 14, maxY);
  Write16(request, 22, menu ? height / 16 : 0);
  Write32(request, 4, 0x3C456 | 0x1000 | 0x400 | (g_recorder.settings.wide ? 0x40000 : 0));
  Write16(request, 2, 1);
}

WORD WINAPI ConfigEntry(void*, BYTE*, BYTE* request) {
  Record("config", request);
  if (Read16(request, 0) == 60) {
    static const char kText[] = "Recorded config data";
    std::memcpy(request + 4, kText, sizeof kText);
    Write16(request, 2, sizeof kText - 1);
  }
  return 1;
}

WORD WINAPI Dispatch(void*, BYTE* device, BYTE* request) {
  Record("dispatch", request);
  cadrec::Settings& s = g_recorder.settings;
  switch (Read16(request, 0)) {
    case 1:
      g_recorder.deviceAtOpen.assign(device, device + 172);
      InitialiseReply(device, request);
      break;
    case 57:
      InitialiseReply(device, request);
      break;
    case 2001:
      Write16(request, 2, 0x0A50);
      Write16(request, 14, 255);
      break;
    case 24:
      Write16(request, 2, s.redrawStatus);
      break;
    case 47:
      if (!s.pendingCommand.empty()) {
        std::memcpy(request + 8, s.pendingCommand.c_str(), s.pendingCommand.size() + 1);
        s.pendingCommand.clear();
      } else if (s.pendingEvent) {
        Write16(request, 6, 4);
      }
      break;
    case 104:
    case 65:
      if (s.pendingEvent) {
        bool wide = Read16(request, 0) == 104;
        Write16(request, 4, 2);
        for (int i = 0; i < 4; ++i) {
          if (wide)
            Write32(request, 6 + 4 * i, static_cast<DWORD>(s.event[i]));
          else
            Write16(request, 6 + 2 * i, s.event[i]);
        }
        s.pendingEvent = false;
      }
      break;
  }
  return 1;
}

void BuildDescriptor() {
  std::memset(g_descriptor, 0, sizeof g_descriptor);
  std::strcpy(reinterpret_cast<char*>(g_descriptor), "Recording display driver");
  Write32(g_descriptor, 410, static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(&ConfigEntry)));
  Write32(g_descriptor, 414, static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(&Dispatch)));
  Write16(g_descriptor, 418, 0x60);
  Write16(g_descriptor, 432, 1);
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 434), "$ACADDSNAME$");
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 449), "Microsoft Windows Win32");
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 483), "2.11");
}

}  // namespace

extern "C" const BYTE* WINAPI DSADI(DWORD, DWORD) {
  Record("DSADI", nullptr);
  BuildDescriptor();
  return g_descriptor;
}

extern "C" void* WINAPI init_dsacad(DWORD) {
  Record("init_dsacad", nullptr);
  return g_context;
}

extern "C" void WINAPI clsapp_dsacad(void*) { Record("clsapp_dsacad", nullptr); }

extern "C" void WINAPI WEP(DWORD) {}

extern "C" cadrec::Recorder* WINAPI RecorderControl() { return &g_recorder; }
