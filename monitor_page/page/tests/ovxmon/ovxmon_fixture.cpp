/*
 * Installs the three modules into the system directory, loads OVXMON.DLL from there and calls its
 * COM exports through GetProcAddress. CreateExtension gets the class factory for
 * kMonitorPageClass, asks it for IShellPropSheetExt and releases it. AddPages hands the server a
 * callback that keeps or refuses each page. TearDown destroys the kept pages before the library is
 * freed.
 */
#include "ovxmon_fixture.h"

#include <host/station.h>

namespace ovxmon::testing {

const CLSID kMonitorPageClass = {0x6A47A581, 0x28AC, 0x11CF, {0xB0, 0x9F, 0x00, 0x20, 0xAF, 0xE6, 0x64, 0x57}};

namespace {

struct AddPageContext {
  bool accept;
  std::vector<HPROPSHEETPAGE>* kept;
};

// A refused page is never added to kept, so DestroyKeptPages never destroys it.
BOOL CALLBACK AddPage(HPROPSHEETPAGE page, LPARAM lParam) {
  auto* context = reinterpret_cast<AddPageContext*>(lParam);
  if (!context->accept) return FALSE;
  context->kept->push_back(page);
  return TRUE;
}

}  // namespace

void WriteRegistryText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key;
  DWORD disposition;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
  RegCloseKey(key);
}

void OvxmonTest::SetUp() {
  StationTest::SetUp();
  for (const char* file : {"OVXMON.DLL", "M_MON.DLL", "OVXCTRL.DLL"})
    ASSERT_TRUE(host::InstallModule(file, "C:\\WINDOWS\\SYSTEM")) << file;
  server_ = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
  ASSERT_NE(server_, nullptr);
}

void OvxmonTest::TearDown() {
  DestroyKeptPages();
  if (server_) FreeLibrary(server_);
  StationTest::TearDown();
}

HRESULT OvxmonTest::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  // Looked up on each call in the module loaded by SetUp, so server_ must be non-null.
  auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(GetProcAddress(server_, "DllGetClassObject"));
  return get(clsid, iid, object);
}

HRESULT OvxmonTest::CanUnloadNow() {
  return reinterpret_cast<HRESULT(WINAPI*)()>(GetProcAddress(server_, "DllCanUnloadNow"))();
}

IShellPropSheetExt* OvxmonTest::CreateExtension() {
  IClassFactory* factory = nullptr;
  if (FAILED(GetClassObject(kMonitorPageClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
  IShellPropSheetExt* extension = nullptr;
  // extension starts as nullptr, so a failed CreateInstance that leaves it untouched makes this
  // return nullptr.
  factory->lpVtbl->CreateInstance(factory, nullptr, IID_IShellPropSheetExt, reinterpret_cast<void**>(&extension));
  factory->lpVtbl->Release(factory);
  return extension;
}

HRESULT OvxmonTest::AddPages(IShellPropSheetExt* extension, bool accept) {
  // context lives on this stack frame, so the callback is valid only during this AddPages call.
  AddPageContext context{accept, &pages_};
  return extension->lpVtbl->AddPages(extension, AddPage, reinterpret_cast<LPARAM>(&context));
}

void OvxmonTest::DestroyKeptPages() {
  // Cleared afterwards so a later call, such as TearDown's after a test's own call, never destroys
  // a page twice.
  for (HPROPSHEETPAGE page : pages_) DestroyPropertySheetPage(page);
  pages_.clear();
}

}  // namespace ovxmon::testing
