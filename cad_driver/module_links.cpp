// The tables that join the module's parts: the SpyGlass reaches the host-window layer through its host table,
// the host-window layer reaches the SpyGlass and the dispatcher through CadHostLinks, and the viewports tell
// the SpyGlass about changed windows and deleted viewports.
#include <windows.h>

#include "adi_driver.h"
#include "list_requests.h"
#include "host_window.h"
#include "module_links.h"
#include "settings.h"
#include "spyglass.h"
#include "viewports.h"

namespace {

BOOL g_viewportDeleted;  // since the last input poll

void ViewportDeleted(WORD viewport) {
  g_viewportDeleted = TRUE;
  CadSpyGlassViewportDeleted(viewport);
}

const CadViewportLinks kViewportLinks = {CadSpyGlassRedrawFrame, ViewportDeleted};

HMENU SpyGlassMenu() {
  HWND window = CadSpyGlassWindow();
  return window ? GetMenu(window) : nullptr;
}

CadViewport* SpyGlassViewport() {
  const WORD number = CadSpyGlassViewport();
  return number ? CadFindViewport(number) : nullptr;
}

// The interactive zoom draws its frames on the SpyGlass's own surface.
CadSurface* SpyGlassSurface() { return const_cast<CadSurface*>(CadSpyGlassSurface()); }
const RECT* SpyGlassRect() { return &g_cadSettings.spyGlass; }

void PollSpyGlass(WORD viewport) {
  const BOOL deleted = g_viewportDeleted;
  g_viewportDeleted = FALSE;
  CadSpyGlassFollowViewport(viewport, deleted);
}

BOOL Interactive() { return CadDispatchStateOf()->interactive; }

void StartInteractiveZoom() {
  if (!CadInteractiveZoomRunning()) CadToggleInteractiveZoom();
}

const CadHostLinks kHostLinks = {CadSpyGlassWindow, SpyGlassMenu,       SpyGlassViewport, SpyGlassSurface,
                                 SpyGlassRect,      CadRepaintSpyGlass, PollSpyGlass,     Interactive,
                                 nullptr,           nullptr};

const CadSpyGlassHost kSpyGlassHost = {CadSetPendingCommand,     CadSetPendingWindowEvent, StartInteractiveZoom,
                                       CadEndInteractiveZoom,    CadInteractiveZoomRunning, Interactive,
                                       ForceDisplayListInvalidation};

}  // namespace

const CadViewportLinks* CadModuleViewportLinks(void) { return &kViewportLinks; }

void CadBindModule(CadDriverContext* context) {
  g_viewportDeleted = FALSE;
  CadSetSpyGlassHost(context ? &kSpyGlassHost : nullptr);
  CadBindSpyGlass(context);
}

BOOL CadInstallModuleHostWindow(HMODULE module, BYTE* device) {
  return CadInstallHostWindow(module, device, &kHostLinks);
}
