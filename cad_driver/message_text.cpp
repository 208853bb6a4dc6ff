/*
 * Loads the driver's texts from its resource module and falls back to three built-in strings when
 * the module is missing.
 */
#include "message_text.h"

#include <windows.h>

#include "cad_resource_ids.h"

HINSTANCE g_cadResources = nullptr;

namespace {

const char* FallbackText(UINT number) {
  switch (number) {
    case IDS_CAD_WARNING_CAPTION:
      return "Warning";
    case IDS_CAD_NO_SMOOTH:
      return "DLL containing messages not found !";
    default:
      return "*********";
  }
}

}  // namespace

HINSTANCE OpenCadResources() {
  if (!g_cadResources) {
    // A failed load leaves the handle null, so the next call tries (and beeps) again.
    g_cadResources = LoadLibraryA(CAD_RESOURCE_MODULE);
    if (!g_cadResources) {
      MessageBeep(0);
      OutputDebugStringA("DSORV32A: " CAD_RESOURCE_MODULE " not found; messages use the built-in texts\n\r");
    }
  }
  return g_cadResources;
}

void CloseCadResources() {
  if (g_cadResources) FreeLibrary(g_cadResources);
  g_cadResources = nullptr;
}

CadText LoadCadText(UINT number) {
  CadText text = {};
  if (!g_cadResources) {
    lstrcpynA(text.text, FallbackText(number), sizeof text.text);
    return text;
  }
  // A missing string or failed load reads as an empty text, not a fallback.
  if (LoadStringA(g_cadResources, number, text.text, sizeof text.text) <= 0) text.text[0] = '\0';
  return text;
}
