// The Monitor page's server as the shell meets it: the class object, the extension and the gate AddPages keeps
// before it hands a page over.
#include <host/adapter.h>
#include <host/ovxctrl.h>
#include <host/station.h>
#include <host/user.h>

#include <algorithm>

#include "ovxmon_fixture.h"

namespace ovxmon::testing {
namespace {

// The escape code the gate is expected to send only for some driver answers, as the cases below
// show.
constexpr DWORD kAskDepth = 0xC4D8ACD6;

// True when any entry of the adapter's escape log has the given code.
bool Asked(DWORD code) {
  auto log = host::adapter::EscapeLog();
  return std::any_of(log.begin(), log.end(), [code](const host::adapter::LogEntry& e) { return e.code == code; });
}

using ServerTest = OvxmonTest;

TEST_F(ServerTest, ClassObjectAnswersOnlyItsClassAndFactoryInterfaces) {
  // The pointer is preset to 1, so the test sees that a refused class sets it to null.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(GetClassObject(IID_IUnknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(GetClassObject(kMonitorPageClass, IID_IShellPropSheetExt, &object), E_NOINTERFACE);

  IUnknown* factory = nullptr;
  ASSERT_EQ(GetClassObject(kMonitorPageClass, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
  // A factory that is still held keeps the server loaded. Its release lets CanUnloadNow answer
  // S_OK.
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  factory->lpVtbl->Release(factory);
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, FactoryRefusesAggregationOtherInterfacesAndLocking) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(GetClassObject(kMonitorPageClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  void* object = nullptr;
  IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
  // The factory passed as the outer object asks for aggregation, which must be refused.
  EXPECT_EQ(factory->lpVtbl->CreateInstance(factory, outer, IID_IShellPropSheetExt, &object), CLASS_E_NOAGGREGATION);
  // The extension answers IShellPropSheetExt only; the refused object is gone again.
  EXPECT_EQ(factory->lpVtbl->CreateInstance(factory, nullptr, IID_IUnknown, &object), E_NOINTERFACE);
  EXPECT_EQ(factory->lpVtbl->LockServer(factory, TRUE), E_NOTIMPL);
  factory->lpVtbl->Release(factory);
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, ExtensionCountsUntilReleasedAndReplacesNothing) {
  IShellPropSheetExt* extension = CreateExtension();
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  IUnknown* unknown = nullptr;
  // QueryInterface adds a reference, so the first Release leaves 1 and the second leaves 0.
  // ReplacePage in between answers S_OK.
  EXPECT_EQ(extension->lpVtbl->QueryInterface(extension, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(extension->lpVtbl->Release(extension), 1u);
  EXPECT_EQ(extension->lpVtbl->ReplacePage(extension, 0, nullptr, 0), S_OK);
  EXPECT_EQ(extension->lpVtbl->Release(extension), 0u);
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

// One driver answer for AddPages. debugText is the single debug line expected, or nullptr when
// nothing may be written.
struct GateCase {
  const char* name;
  host::adapter::Faults faults;
  HRESULT expected;
  bool asksDepth;
  const char* debugText;  // nullptr: nothing written
};

TEST_F(ServerTest, DriverGate) {
  auto version = [](DWORD v) {
    host::adapter::Faults f;
    f.version = v;
    return f;
  };
  host::adapter::Faults highHalf, noEscape;
  highHalf.probeHighHalf = 0x1234;
  noEscape.noEscape = true;
  // Version 0x30008 passes without the extra question. 0x30009, and a probe answer with a nonzero
  // high half, both pass and send kAskDepth. A lower version fails silently. No escape support
  // fails with one debug line.
  const GateCase cases[] = {
      {"version exactly 0x30008", version(0x30008), S_OK, false, nullptr},
      {"one above, the depth asked", version(0x30009), S_OK, true, nullptr},
      {"signature with a high half", highHalf, S_OK, true, nullptr},
      {"version below", version(0x30007), E_FAIL, false, nullptr},
      {"no escape family", noEscape, E_FAIL, false, "Driver escape not supported -- page not added!\n\r"},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::adapter::SetFaults(c.faults);
    host::adapter::ClearDeviceLog();
    host::ClearDebugOutput();
    IShellPropSheetExt* extension = CreateExtension();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(AddPages(extension), c.expected);
    EXPECT_EQ(Asked(kAskDepth), c.asksDepth);
    // Every path through AddPages has to give back each desktop DC it took.
    EXPECT_EQ(host::adapter::OpenScreenDCs(), 0) << "every desktop DC released";
    std::vector<std::string> debug = host::DebugOutput();
    if (c.debugText)
      EXPECT_EQ(debug, std::vector<std::string>{c.debugText});
    else
      EXPECT_TRUE(debug.empty());
    extension->lpVtbl->Release(extension);
    // Kept pages and faults are cleared so the next case starts from the same state.
    DestroyKeptPages();
    host::adapter::ClearFaults();
  }
}

TEST_F(ServerTest, EachMissingEntryPointIsNamed) {
  const std::pair<const char*, const char*> entries[] = {
      {"_SetFeatureStatus@8", "SetFeatureStatus not found -- page not added!\n\r"},
      {"_GetFeatureStatus@4", "GetFeatureStatus not found -- page not added!\n\r"},
      {"_OVXCenterWindow@0", "CenterWindow not found -- page not added!\n\r"},
      {"_SetHotKey@8", "SetHotKey not found -- page not added!\n\r"},
      {"_OVXEnableNotifyChange@8", "OVXEnableNotifyChange not found -- page not added!\n\r"},
      {"_OVXDisableNotifyChange@8", "OVXDisableNotifyChange not found -- page not added!\n\r"},
      {"_NotifyChange@0", "NotifyChange not found -- page not added!\n\r"},
      {"_SetZoomFactor@4", "SetZoomFactor not found -- page not added!\n\r"},
      {"_SuspendFeatures@0", "SuspendFeatures not found -- page not added!\n\r"},
      {"_ResumeFeatures@0", "ResumeFeatures not found -- page not added!\n\r"},
      {"_TestPattern@4", "TestPattern not found -- page not added!\n\r"},
  };
  // Each hidden entry point must make AddPages fail with its own debug line and no page.
  for (const auto& [name, text] : entries) {
    SCOPED_TRACE(name);
    host::ovxctrl::HideEntryPoint(name);
    host::ClearDebugOutput();
    IShellPropSheetExt* extension = CreateExtension();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(AddPages(extension), E_FAIL);
    EXPECT_EQ(host::DebugOutput(), std::vector<std::string>{text});
    EXPECT_TRUE(pages_.empty());
    extension->lpVtbl->Release(extension);
    // Reboot gives a fresh station. The three modules are installed again and the server reloaded,
    // so the next iteration has only its own entry point hidden.
    Reboot();
    for (const char* file : {"OVXMON.DLL", "M_MON.DLL", "OVXCTRL.DLL"})
      ASSERT_TRUE(host::InstallModule(file, "C:\\WINDOWS\\SYSTEM")) << file;
    server_ = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
  }
}

TEST_F(ServerTest, MissingFeatureLibraryAddsNoPageSilently) {
  // With the feature library refusing to load, AddPages fails without a debug line or a message
  // box.
  host::ovxctrl::RefuseAttach(true);
  IShellPropSheetExt* extension = CreateExtension();
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(AddPages(extension), E_FAIL);
  EXPECT_TRUE(host::DebugOutput().empty());
  EXPECT_TRUE(host::user::MessageBoxes().empty());
  extension->lpVtbl->Release(extension);
}

TEST_F(ServerTest, MissingResourceModuleWarns) {
  // Without the build's module folder the installed files are all there is.
  ASSERT_TRUE(DeleteFileA("C:\\WINDOWS\\SYSTEM\\M_MON.DLL"));
  ASSERT_TRUE(CreateDirectoryA("C:\\NOMODULES", nullptr));
  // The server is unloaded before the reboot, so it loads again with moduleDir pointing at an
  // empty folder and can find no M_MON.DLL.
  FreeLibrary(server_);
  config_.moduleDir = host::HostPath("C:\\NOMODULES");
  Reboot();
  server_ = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
  ASSERT_NE(server_, nullptr);
  IShellPropSheetExt* extension = CreateExtension();
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(AddPages(extension), E_FAIL);
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  // The warning has no owner window, a fixed text and caption, and a warning icon.
  EXPECT_EQ(boxes[0].text, "Unable to load m_mon.dll -- OVX Monitor page not loaded");
  EXPECT_EQ(boxes[0].caption, "OVX Monitor error");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  extension->lpVtbl->Release(extension);
}

TEST_F(ServerTest, PageKeepsTheModuleUntilTheSheetReleasesIt) {
  IShellPropSheetExt* extension = CreateExtension();
  ASSERT_NE(extension, nullptr);
  ASSERT_EQ(AddPages(extension), S_OK);
  ASSERT_EQ(pages_.size(), 1u);
  extension->lpVtbl->Release(extension);
  // The page handed to the sheet keeps the server loaded after the extension is released, until
  // the kept pages are destroyed.
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "the sheet can still call the page";
  DestroyKeptPages();
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, RefusedPageIsDestroyed) {
  IShellPropSheetExt* extension = CreateExtension();
  ASSERT_NE(extension, nullptr);
  // false makes the fixture refuse the page. AddPages then fails, and the refused page must have
  // been released, letting the server unload.
  EXPECT_EQ(AddPages(extension, false), E_FAIL);
  extension->lpVtbl->Release(extension);
  EXPECT_EQ(CanUnloadNow(), S_OK) << "the refused page was released";
}

}  // namespace
}  // namespace ovxmon::testing
