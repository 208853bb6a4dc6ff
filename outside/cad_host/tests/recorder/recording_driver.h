// CADREC32.DLL, a test-only CAD display driver: it exports what the real one
// exports, answers the few requests whose replies steer the host, and records
// every call with the request record's bytes as the host sent them. It also
// draws what it is sent straight into the drawing window, so a screenshot shows
// where the host's coordinates land.
//   auto control = reinterpret_cast<cadrec::Recorder*(WINAPI*)()>(
//       GetProcAddress(LoadLibraryA("CADREC32.DLL"), "RecorderControl"))();
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cadrec {

struct Call {
  std::string entry;        // "DSADI", "init_dsacad", "config", "dispatch", "clsapp_dsacad"
  int code = -1;            // request code (config and dispatch)
  std::vector<BYTE> bytes;  // the request record as it arrived, as long as its code's record is
};

struct Settings {
  bool wide = true;            // 32-bit display-list coordinates (the 0x40000 capability)
  WORD redrawStatus = 1;       // status of request 24 (0: the host must regenerate)
  std::string pendingCommand;  // delivered by the next poll
  bool pendingEvent = false;   // a zoom-window event for the next poll
  LONG event[4] = {0, 0, 0, 0};
  bool draw = true;  // draw vectors, polylines and polygons with GDI into the drawing DC
};

struct Recorder {
  Settings settings;
  std::vector<Call> calls;
  std::vector<BYTE> deviceAtOpen;  // the device record's first 172 bytes when request 1 came
  void Reset() {
    settings = Settings();
    calls.clear();
    deviceAtOpen.clear();
  }
};

}  // namespace cadrec
