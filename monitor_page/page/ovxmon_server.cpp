// OVXMON.DLL's COM server: the two exports, the class factory and the property-sheet extension as plain
// structures whose first member is a static table of operations, and AddPages, which decides whether the
// adapter's driver qualifies before it hands the Monitor page to the shell.
#define CINTERFACE
#include <windows.h>

#include <objbase.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstring>

#include "driver_escape.h"
#include "m_mon_ids.h"
#include "ovxmon.h"

namespace {

// The creation function the factory calls. The aggregation check is repeated there.
typedef HRESULT (*CREATE_INSTANCE_FN)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

// Identifiers are compared as 16-byte blocks.
BOOL SameIid(REFIID a, REFIID b) { return memcmp(&a, &b, sizeof(IID)) == 0; }

// ---- Class factory ----

struct CLASS_FACTORY {
  // The table comes first, so that a pointer to the structure can serve as the C interface pointer
  // that CINTERFACE declares.
  const IClassFactoryVtbl* lpVtbl;
  LONG cRef;
  CREATE_INSTANCE_FN pfnCreate;
  LONG* pcLiveObjects;  // may be null
  const IID* piidRequired;  // null: every interface goes to the creation function
};

// The same object answers both IClassFactory and IUnknown, and each successful query adds a
// reference.
HRESULT STDMETHODCALLTYPE Factory_QueryInterface(IClassFactory* This, REFIID riid, void** ppv) {
  CLASS_FACTORY* factory = reinterpret_cast<CLASS_FACTORY*>(This);
  if (!SameIid(riid, IID_IClassFactory) && !SameIid(riid, IID_IUnknown)) return E_NOINTERFACE;
  *ppv = factory;
  ++factory->cRef;
  return S_OK;
}

ULONG STDMETHODCALLTYPE Factory_AddRef(IClassFactory* This) {
  return static_cast<ULONG>(++reinterpret_cast<CLASS_FACTORY*>(This)->cRef);
}

ULONG STDMETHODCALLTYPE Factory_Release(IClassFactory* This) {
  CLASS_FACTORY* factory = reinterpret_cast<CLASS_FACTORY*>(This);
  LONG cRef = --factory->cRef;
  if (cRef == 0) {
    // Undoes the live-object count that DllGetClassObject added, then frees the LocalAlloc block.
    if (factory->pcLiveObjects) --*factory->pcLiveObjects;
    LocalFree(factory);
  }
  return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE Factory_CreateInstance(IClassFactory* This, IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  CLASS_FACTORY* factory = reinterpret_cast<CLASS_FACTORY*>(This);
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  // With piidRequired null, as DllGetClassObject sets it, every request passes to pfnCreate, which
  // makes its own check.
  if (factory->piidRequired && !SameIid(riid, *factory->piidRequired) && !SameIid(riid, IID_IUnknown))
    return E_NOINTERFACE;
  return factory->pfnCreate(pUnkOuter, riid, ppv);
}

// Server locks are not counted, so DllCanUnloadNow depends only on g_cLiveObjects.
HRESULT STDMETHODCALLTYPE Factory_LockServer(IClassFactory*, BOOL) { return E_NOTIMPL; }

// The order must follow IClassFactoryVtbl: the three IUnknown methods, then CreateInstance and
// LockServer.
const IClassFactoryVtbl kFactoryVtbl = {Factory_QueryInterface, Factory_AddRef, Factory_Release,
                                        Factory_CreateInstance, Factory_LockServer};

// ---- Property-sheet extension ----

struct SHEET_EXTENSION {
  const IShellPropSheetExtVtbl* lpVtbl;
  LONG cRef;
};

HRESULT STDMETHODCALLTYPE Extension_QueryInterface(IShellPropSheetExt* This, REFIID riid, void** ppv) {
  if (!SameIid(riid, IID_IShellPropSheetExt) && !SameIid(riid, IID_IUnknown)) {
    *ppv = NULL;
    return E_NOINTERFACE;
  }
  *ppv = This;
  ++reinterpret_cast<SHEET_EXTENSION*>(This)->cRef;
  return S_OK;
}

ULONG STDMETHODCALLTYPE Extension_AddRef(IShellPropSheetExt* This) {
  return static_cast<ULONG>(++reinterpret_cast<SHEET_EXTENSION*>(This)->cRef);
}

ULONG STDMETHODCALLTYPE Extension_Release(IShellPropSheetExt* This) {
  SHEET_EXTENSION* extension = reinterpret_cast<SHEET_EXTENSION*>(This);
  LONG cRef = --extension->cRef;
  if (cRef == 0) {
    LocalFree(extension);
    // Undoes the count that CreateSheetExtension added.
    --g_cLiveObjects;
  }
  return static_cast<ULONG>(cRef);
}

// Probe, version and per-mode depth flag on one desktop device context, released on every path.
BOOL DriverQualifies() {
  driver::DriverGate gate = driver::CheckDriverGate();
  if (gate.result == driver::GateResult::NoEscape) {
    OutputDebugStringA("Driver escape not supported -- page not added!\n\r");
    return FALSE;
  }
  if (gate.result == driver::GateResult::TooOld) return FALSE;
  // Only ever set to 1 here. No path clears it.
  if (gate.onTheFlyDepth) g_dwPerModeDepth = 1;
  return TRUE;
}

HRESULT STDMETHODCALLTYPE Extension_AddPages(IShellPropSheetExt*, LPFNADDPROPSHEETPAGE pfnAddPage, LPARAM lParam) {
  // Each failure returns before a page exists, so the shell adds no Monitor page: first the
  // driver, then the feature library, then the resource module.
  if (!DriverQualifies()) return E_FAIL;
  features::FeatureLibrary library;
  if (!BindMonitorFeatures(&library)) return E_FAIL;
  // Kept until the module goes: the page binds its own reference when its dialog is made.
  g_featureLibrary = library;

  // Loaded at most once per process; the module is never freed here.
  if (!g_hResourceModule) g_hResourceModule = LoadLibraryA(kResourceModuleName);
  if (!g_hResourceModule) {
    MessageBoxA(NULL, "Unable to load m_mon.dll -- OVX Monitor page not loaded", "OVX Monitor error",
                MB_ICONWARNING);
    return E_FAIL;
  }

  PROPSHEETPAGEA psp;
  // Zeroing leaves every unused field of the page at 0.
  ZeroMemory(&psp, sizeof(psp));
  psp.dwSize = sizeof(psp);
  // The release callback keeps the module loaded while the sheet can still call the page.
  psp.dwFlags = PSP_USEICONID | PSP_USECALLBACK;
  psp.hInstance = g_hResourceModule;
  psp.pszTemplate = MAKEINTRESOURCEA(IDD_MONITOR_PAGE);
  psp.pszIcon = MAKEINTRESOURCEA(IDI_MONITOR_PAGE);
  psp.pfnDlgProc = MonitorPageProc;
  psp.lParam = 0;
  psp.pfnCallback = MonitorPageCallback;
  // The page counts as live before it exists. The count is undone if creation fails, and otherwise
  // by PSPCB_RELEASE in MonitorPageCallback.
  ++g_cLiveObjects;
  HPROPSHEETPAGE hPage = CreatePropertySheetPageA(&psp);
  if (!hPage) {
    --g_cLiveObjects;
    return E_OUTOFMEMORY;
  }
  if (pfnAddPage(hPage, lParam)) return S_OK;
  DestroyPropertySheetPage(hPage);
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE Extension_ReplacePage(IShellPropSheetExt*, UINT, LPFNADDPROPSHEETPAGE, LPARAM) {
  // Replaces nothing and reports success.
  return S_OK;
}

const IShellPropSheetExtVtbl kExtensionVtbl = {Extension_QueryInterface, Extension_AddRef, Extension_Release,
                                               Extension_AddPages, Extension_ReplacePage};

// The factory's creation function.
HRESULT CreateSheetExtension(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  // The new object holds one reference. Only an IShellPropSheetExt request succeeds; any other
  // request, IUnknown included, releases the object and frees it.
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  SHEET_EXTENSION* extension = static_cast<SHEET_EXTENSION*>(LocalAlloc(LPTR, sizeof(SHEET_EXTENSION)));
  if (!extension) return E_OUTOFMEMORY;
  extension->lpVtbl = &kExtensionVtbl;
  extension->cRef = 1;
  ++g_cLiveObjects;
  IShellPropSheetExt* object = reinterpret_cast<IShellPropSheetExt*>(extension);
  if (!SameIid(riid, IID_IShellPropSheetExt)) {
    object->lpVtbl->Release(object);
    return E_NOINTERFACE;
  }
  // QueryInterface raises the count from 1 to 2, and the Release brings it back to 1, which is
  // then held by the caller.
  HRESULT hr = object->lpVtbl->QueryInterface(object, riid, ppv);
  object->lpVtbl->Release(object);
  return hr;
}

}  // namespace

UINT CALLBACK MonitorPageCallback(HWND, UINT uMsg, LPPROPSHEETPAGEA) {
  if (uMsg == PSPCB_RELEASE) --g_cLiveObjects;
  // A nonzero answer to PSPCB_CREATE lets the page be created.
  return 1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  // Keeps the module handle at load; the other reasons are ignored.
  if (fdwReason == DLL_PROCESS_ATTACH) g_hModule = hinstDLL;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  *ppv = NULL;
  if (!SameIid(rclsid, CLSID_OvxMonitorPage)) return CLASS_E_CLASSNOTAVAILABLE;
  if (!SameIid(riid, IID_IClassFactory) && !SameIid(riid, IID_IUnknown)) return E_NOINTERFACE;
  CLASS_FACTORY* factory = static_cast<CLASS_FACTORY*>(LocalAlloc(LPTR, sizeof(CLASS_FACTORY)));
  if (!factory) return E_OUTOFMEMORY;
  factory->lpVtbl = &kFactoryVtbl;
  factory->cRef = 1;
  factory->pfnCreate = CreateSheetExtension;
  factory->pcLiveObjects = &g_cLiveObjects;
  factory->piidRequired = NULL;
  // Each factory counts as a live object until its final Release.
  ++g_cLiveObjects;
  *ppv = factory;
  return S_OK;
}

// The module may unload only when no factory, extension or page is alive.
STDAPI DllCanUnloadNow(void) { return g_cLiveObjects != 0 ? S_FALSE : S_OK; }
