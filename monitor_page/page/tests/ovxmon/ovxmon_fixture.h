// A station with OVXMON.DLL, its resource module and the feature control library installed where an
// installation puts them, and the server's entry points at hand.
#pragma once

#include <windows.h>

#include <host_testing/station_fixture.h>
#include <objbase.h>
#include <prsht.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace ovxmon::testing {

extern const CLSID kMonitorPageClass;

// A REG_SZ value written as Windows 95 keeps texts: with their length, without a NUL; the key is made.
void WriteRegistryText(HKEY root, const std::string& path, const char* name, const std::string& text);

class OvxmonTest : public host::testing::StationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  HRESULT CanUnloadNow();
  // DllGetClassObject, CreateInstance(IID_IShellPropSheetExt) and the factory's release.
  IShellPropSheetExt* CreateExtension();
  // AddPages with a callback that keeps the page when `accept`; the kept pages are in pages_.
  HRESULT AddPages(IShellPropSheetExt* extension, bool accept = true);
  void DestroyKeptPages();

  HMODULE server_ = nullptr;
  std::vector<HPROPSHEETPAGE> pages_;
};

}  // namespace ovxmon::testing
