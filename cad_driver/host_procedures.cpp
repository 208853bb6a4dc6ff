// The window, hook and subclass procedures the driver exports so that Windows can call them. The SpyGlass
// window and the host-window hook and subclasses are not installed by this driver yet: each procedure
// passes its message on unchanged.
#include <windows.h>

#include "adi_driver.h"

extern "C" {

LRESULT CALLBACK HookDLL(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK SpyGlassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK OwnAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK OtherAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"
