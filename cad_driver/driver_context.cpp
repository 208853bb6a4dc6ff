// The driver context, the device record's fields and the clip-rectangle stores.
#include "driver_context.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Entry i is the value for special colour code -2 - i, so the seventeen entries cover codes -2
// through -18 in order.
const SHORT kSpecialColourFill[CAD_SPECIAL_COLOURS] = {0, 5, 7, 8, 7, 1, 8, 7, 5, 8, 7, 5, 8, 9, 0, 8, 8};

// Zero-initialised as a static, so every store has a null array and zero capacity until a context
// is created.
CadDriverState g_state;

// Only the arrays and their sizes are reset; window, dc, region and the stale flag keep their
// values. Freeing a null array does nothing, so this may run before anything was allocated.
void FreeStores() {
  for (CadClipStore& store : g_state.stores) {
    std::free(store.rects);
    store.rects = nullptr;
    store.capacity = 0;
    store.count = 0;
  }
}

}  // namespace

// Little-endian, low byte first; offset + 1 must lie inside the record.
WORD CadDeviceWord(const BYTE* device, UINT offset) {
  return static_cast<WORD>(device[offset] | device[offset + 1] << 8);
}

DWORD CadDeviceDword(const BYTE* device, UINT offset) {
  // Two little-endian words, the low one at offset and the high one at offset + 2.
  return CadDeviceWord(device, offset) | static_cast<DWORD>(CadDeviceWord(device, offset + 2)) << 16;
}

void CadSetDeviceWord(BYTE* device, UINT offset, WORD value) {
  device[offset] = static_cast<BYTE>(value);
  device[offset + 1] = static_cast<BYTE>(value >> 8);
}

void CadSetDeviceDword(BYTE* device, UINT offset, DWORD value) {
  CadSetDeviceWord(device, offset, LOWORD(value));
  CadSetDeviceWord(device, offset + 2, HIWORD(value));
}

HDC CadDeviceDC(const BYTE* device, UINT offset) {
  // The handle is rebuilt from 32 bits, so its upper bits are zero on a 64-bit build.
  return reinterpret_cast<HDC>(static_cast<UINT_PTR>(CadDeviceDword(device, offset)));
}

HWND CadDeviceWindow(const BYTE* device, UINT offset) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(CadDeviceDword(device, offset)));
}

HGDIOBJ CadDeviceObject(const BYTE* device, UINT offset) {
  return reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(CadDeviceDword(device, offset)));
}

BOOL CadDeviceMirrors(const BYTE* device) {
  // Mirroring needs a record, the mirror flag and a nonzero copy DC; a null record gives FALSE.
  return device && (CadDeviceDword(device, CAD_DEV_DRIVER_FLAGS) & CAD_DRIVER_MIRROR) &&
         CadDeviceDC(device, CAD_DEV_COPY_DC) != nullptr;
}

CadDriverState* CadState(void) { return &g_state; }

CadDriverContext* CadCreateDriverContext(void) {
  auto* context = static_cast<CadDriverContext*>(std::calloc(1, sizeof(CadDriverContext)));
  if (!context) return nullptr;
  context->specialColourTable = context->specialColours;
  // The stores are shared by every context, so creating a context first frees the arrays an
  // earlier one left.
  FreeStores();
  for (CadClipStore& store : g_state.stores) {
    store.rects = static_cast<RECT*>(std::calloc(CAD_CLIP_STORE_FIRST_CAPACITY, sizeof(RECT)));
    // On a failed allocation the arrays already made and the context itself are freed.
    if (!store.rects) {
      FreeStores();
      std::free(context);
      return nullptr;
    }
    store.capacity = CAD_CLIP_STORE_FIRST_CAPACITY;
    store.stale = TRUE;
  }
  return context;
}

void CadReleaseDriverContext(CadDriverContext* context) {
  FreeStores();
  std::free(context);
}

void CadFillSpecialColours(CadDriverContext* context) {
  std::memcpy(context->specialColours, kSpecialColourFill, sizeof kSpecialColourFill);
  context->specialColourTable = context->specialColours;
}

SHORT CadContextColour(const CadDriverContext* context, SHORT code) {
  // Codes -1 and above pass through. Otherwise -2 maps to index 0 and -18 to index 16; -19 and
  // below give 1.
  if (code >= -1) return code;
  if (code < -1 - CAD_SPECIAL_COLOURS) return 1;
  return context->specialColourTable[-2 - code];
}

void CadMarkCaptureStoresStale(void) {
  for (CadClipStore& store : g_state.stores) store.stale = TRUE;
}
