// Fuzzes the settings file "mview.ini": any text loads to settings within their ranges, and a save followed by
// a load gives the same settings back.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_station.h"
#include "settings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(const CadSettings& a, const CadSettings& b) {
  return EqualRect(&a.spyGlass, &b.spyGlass) && a.enabled == b.enabled && a.minimized == b.minimized &&
         a.onTop == b.onTop && a.autoUpdate == b.autoUpdate && a.autoCleanUp == b.autoCleanUp &&
         a.displayListSize == b.displayListSize && a.animation == b.animation && a.spyGlassZoom == b.spyGlassZoom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  monitor_db_fuzz::EnsureStation();
  SetCurrentDirectoryA("C:\\FUZZ");
  Check(monitor_db_fuzz::PutStationFile("C:\\FUZZ\\mview.ini", data, size));
  const BOOL smooth = size > 0 && (data[0] & 1);
  LoadCadSettings(smooth);
  const CadSettings loaded = g_cadSettings;
  Check(loaded.displayListSize == 16 || loaded.displayListSize == 32);
  Check(loaded.animation == CAD_ANIMATION_STANDARD || loaded.animation == CAD_ANIMATION_SMOOTH);
  Check(loaded.spyGlassZoom == CAD_ZOOM_CURRENT || loaded.spyGlassZoom == CAD_ZOOM_WINDOW);
  Check(SaveCadSettings());
  LoadCadSettings(smooth);
  Check(Same(g_cadSettings, loaded));
  return 0;
}
