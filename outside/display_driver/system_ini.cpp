// The display driver named in system.ini ([boot] display.drv) is the adapter's driver for its depth, as the
// adapter's installation sets it: "ovx8.drv" for 8 bits per pixel, "ovx16.drv" for 16, "ovx24.drv" for 24
// and 32. It is written when the station boots (after the stored mode took effect) and again whenever a
// mode change gives the adapter another depth; only that line of the file changes.
#include <windows.h>

#include <host/adapter.h>
#include <host/station.h>

#include <atomic>
#include <cstring>

namespace host::adapter {
namespace {

const char* DriverForDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return "ovx8.drv";
    case 16:
      return "ovx16.drv";
    default:
      return "ovx24.drv";
  }
}

std::atomic<int> gWrittenDepth{0};

void NameDriverForCurrentDepth() {
  int depth = CurrentState().bitsPerPixel;
  if (depth == gWrittenDepth.exchange(depth)) return;
  const char* driver = DriverForDepth(depth);
  char current[32] = {};
  GetPrivateProfileStringA("boot", "display.drv", "", current, sizeof current, "system.ini");
  if (std::strcmp(current, driver) != 0) WritePrivateProfileStringA("boot", "display.drv", driver, "system.ini");
}

// After the adapter took its mode from the registry and cleared its listeners.
const bool kRegistered = [] {
  RegisterStationHook(
      StationStage::AdapterListeners,
      [] {
        gWrittenDepth = 0;
        NameDriverForCurrentDepth();
        AddListener([](Event event) {
          if (event == Event::ModeChanged) NameDriverForCurrentDepth();
        });
      },
      [] {});
  return true;
}();

}  // namespace
}  // namespace host::adapter
