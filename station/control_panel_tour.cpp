#include "control_panel_tour.h"

#include "station_layout.h"

#include <m_mon_ids.h>

#include <commctrl.h>
#include <host/adapter.h>
#include <host/gdi.h>
#include <host/station.h>
#include <host/user.h>
#include <prsht.h>
#include <windows.h>

#include <cctype>
#include <functional>
#include <vector>

namespace ovx {
namespace {

constexpr char kSheetTitle[] = "Display Properties";
constexpr int kRedSlider = 211;
// The tour runs on the real clock: how long it waits for the control panel's thread to answer.
constexpr DWORD kPatienceMs = 10000;
constexpr DWORD kSettleMs = 500;

bool WaitFor(const std::function<bool()>& done) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

std::string TabText(HWND tab, int index) {
  char text[64] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tab, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::string FileNameOf(int index, const std::string& tabText) {
  std::string name = "display-" + std::to_string(index + 1) + "-";
  for (char c : tabText) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (name.back() != '-')
      name += '-';
  }
  if (name.back() == '-') name.pop_back();
  return name + ".png";
}

// The control panel paints on its own thread; the tour gives it a moment to finish before it looks.
bool SaveSheet(HWND sheet, const std::string& path, std::FILE* out) {
  Sleep(kSettleMs);
  RECT rect;
  GetWindowRect(sheet, &rect);
  if (!host::gdi::SaveScreenshot(path, rect)) {
    std::fprintf(out, "  could not write %s\n", path.c_str());
    return false;
  }
  std::fprintf(out, "  screenshot: %s\n", path.c_str());
  return true;
}

// Clicks the trackbar's channel right of its thumb, as a person pages a slider up, and waits for the display's
// ramp to follow.
bool MoveSliderUp(HWND slider, std::FILE* out) {
  LRESULT before = SendMessageA(slider, TBM_GETPOS, 0, 0);
  std::vector<WORD> rampBefore = host::adapter::GammaRamp();
  RECT thumb, client;
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  GetClientRect(slider, &client);
  POINT at{(thumb.right + client.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClientToScreen(slider, &at);
  host::user::Click(at.x, at.y);
  bool moved = WaitFor([&] {
    return SendMessageA(slider, TBM_GETPOS, 0, 0) != before && host::adapter::GammaRamp() != rampBefore;
  });
  LRESULT after = SendMessageA(slider, TBM_GETPOS, 0, 0);
  std::vector<WORD> ramp = host::adapter::GammaRamp();
  std::fprintf(out, "  red slider %ld -> %ld; the display's red ramp at 128: %u -> %u\n", static_cast<long>(before),
               static_cast<long>(after), rampBefore.size() > 128 ? rampBefore[128] : 0u,
               ramp.size() > 128 ? ramp[128] : 0u);
  return moved;
}

bool TourColourPage(HWND sheet, HWND page, const std::string& folder, int index, std::FILE* out) {
  HWND slider = GetDlgItem(page, kRedSlider);
  if (!slider) return false;
  bool ok = MoveSliderUp(slider, out);
  SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
  std::fprintf(out, "  applied; stored settings:\n");
  PrintRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Orvane\\Color Control", 2);
  std::fflush(out);
  return SaveSheet(sheet, folder + "/" + FileNameOf(index, TabText(PropSheet_GetTabControl(sheet), index) + "-applied"),
                   out) &&
         ok;
}

// Asked with WM_GETTEXT: a page may keep its controls' texts itself (the Monitor page's transparent labels do),
// and the window's own title of a control of another process is not what it shows.
std::string ControlText(HWND dialog, int id) {
  char text[256] = "";
  SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
  char text[256] = "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

void ClickCentre(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  host::user::Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Clicks a tree item's label as a person selects it.
void ClickTreeItem(HWND tree, HTREEITEM item) {
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT rect;
  *reinterpret_cast<HTREEITEM*>(&rect) = item;
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(tree, &at);
  host::user::Click(at.x, at.y);
}

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Chooses the first model, after the first manufacturer's, whose refresh table has a rate at the display's
// width: one the page lets apply.
HTREEITEM ChooseModelForTheDisplay(HWND page, HWND tree) {
  const int widths[6] = {640, 800, 1024, 1152, 1280, 1600};
  int column = -1;
  for (int i = 0; i < 6; ++i)
    if (widths[i] == host::adapter::CurrentState().displayWidth) column = i;
  if (column < 0) return nullptr;
  HTREEITEM root = NextItem(tree, nullptr, TVGN_ROOT);
  HTREEITEM first = NextItem(tree, root, TVGN_CHILD);
  for (HTREEITEM maker = NextItem(tree, first, TVGN_NEXT); maker; maker = NextItem(tree, maker, TVGN_NEXT)) {
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(maker));
    for (HTREEITEM model = NextItem(tree, maker, TVGN_CHILD); model; model = NextItem(tree, model, TVGN_NEXT)) {
      ClickTreeItem(tree, model);
      WaitFor([&] { return NextItem(tree, nullptr, TVGN_CARET) == model; });
      Sleep(kSettleMs / 5);
      if (!ControlText(page, IDC_TABLE_REFRESH_FIRST + column).empty()) return model;
    }
  }
  return nullptr;
}

void PrintTimingInForce(std::FILE* out) {
  host::adapter::State state = host::adapter::CurrentState();
  const char* origin = state.timingOrigin == host::adapter::TimingOrigin::ModeFile ? "OVX.INF" : "its built-in timings";
  std::fprintf(out, "  the adapter scans %ld x %ld at %lu kHz from %s%s%s\n", static_cast<long>(state.timing[1]),
               static_cast<long>(state.timing[6]), static_cast<unsigned long>(state.timing[0]), origin,
               state.timingMonitor.empty() ? "" : ", monitor ", state.timingMonitor.c_str());
}

// Applies a model that can show the display and confirms it within the 15 seconds.
bool ApplyAndConfirm(HWND sheet, HWND page, const std::string& folder, int index, std::FILE* out) {
  HWND tree = GetDlgItem(page, IDC_MONITOR_TREE);
  HTREEITEM model = ChooseModelForTheDisplay(page, tree);
  if (!model) {
    std::fprintf(out, "  (no model of the database can show the display)\n");
    return false;
  }
  std::string tabText = TabText(PropSheet_GetTabControl(sheet), index);
  std::string name = TreeItemText(tree, NextItem(tree, model, TVGN_PARENT)) + " " + TreeItemText(tree, model);
  PrintTimingInForce(out);
  std::fprintf(out, "  applying \"%s\"\n", name.c_str());
  ClickCentre(GetDlgItem(sheet, 0x3021));  // Apply; the notice before the confirmation answers OK by itself
  HWND dialog = nullptr;
  if (!WaitFor([&] { return (dialog = FindWindowA("#32770", "Monitor Settings")) && IsWindowVisible(dialog); })) {
    std::fprintf(out, "  (no confirmation dialog appeared)\n");
    return false;
  }
  Sleep(kSettleMs);
  std::string shot = folder + "/" + FileNameOf(index, tabText + "-confirmation");
  bool ok = host::gdi::SaveScreenshot(shot);
  std::fprintf(out, "  confirmation dialog open; screenshot: %s\n", shot.c_str());
  PrintTimingInForce(out);
  ClickCentre(GetDlgItem(dialog, IDYES));
  ok = WaitFor([] { return !FindWindowA("#32770", "Monitor Settings"); }) && ok;
  std::fprintf(out, "  confirmed\n");
  PrintTimingInForce(out);
  PrintRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Deskforge", 2, out);
  std::fflush(out);
  return SaveSheet(sheet, folder + "/" + FileNameOf(index, tabText + "-applied"), out) && ok;
}

// The Monitor page: the Windows monitor view, then the database view (built from OVX.MON on first use), then a
// model chosen in the tree with its refresh table, and a model applied and confirmed.
bool TourMonitorPage(HWND sheet, HWND page, const std::string& folder, int index, std::FILE* out) {
  std::string tabText = TabText(PropSheet_GetTabControl(sheet), index);
  std::fprintf(out, "  Windows monitor: \"%s\"\n", ControlText(page, IDC_WINDOWS_DESCRIPTION).c_str());
  ClickCentre(GetDlgItem(page, IDC_DATABASE_MONITOR));
  HWND tree = GetDlgItem(page, IDC_MONITOR_TREE);
  bool filled = WaitFor([&] { return SendMessageA(tree, TVM_GETCOUNT, 0, 0) > 0 && IsWindowEnabled(tree); });
  std::fprintf(out, "  monitor database: %ld items in the tree\n", static_cast<long>(SendMessageA(tree, TVM_GETCOUNT, 0, 0)));
  bool ok = SaveSheet(sheet, folder + "/" + FileNameOf(index, tabText + "-database"), out) && filled;

  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM maker = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(maker));
  HTREEITEM model = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(maker)));
  if (!model) return false;
  ClickTreeItem(tree, model);
  bool shown = WaitFor([&] { return IsWindowVisible(GetDlgItem(page, IDC_TABLE_REFRESH_FIRST)) != FALSE; });
  std::fprintf(out, "  chose \"%s\" of \"%s\"; highest refresh:\n", TreeItemText(tree, model).c_str(),
               TreeItemText(tree, maker).c_str());
  for (int i = 0; i < 6; ++i)
    std::fprintf(out, "    %-12s %s\n", ControlText(page, IDC_TABLE_RESOLUTION_FIRST + i).c_str(),
                 ControlText(page, IDC_TABLE_REFRESH_FIRST + i).c_str());
  ok = SaveSheet(sheet, folder + "/" + FileNameOf(index, tabText + "-model"), out) && shown && ok;
  return ApplyAndConfirm(sheet, page, folder, index, out) && ok;
}

bool TourTabs(HWND sheet, const std::string& folder, std::FILE* out) {
  HWND tab = PropSheet_GetTabControl(sheet);
  int count = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  bool ok = count > 0;
  for (int i = 0; i < count; ++i) {
    std::string text = TabText(tab, i);
    SendMessageA(sheet, PSM_SETCURSEL, i, 0);
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    std::fprintf(out, "tab %d: \"%s\"\n", i + 1, text.c_str());
    ok = SaveSheet(sheet, folder + "/" + FileNameOf(i, text), out) && ok;
    if (page && GetDlgItem(page, kRedSlider)) ok = TourColourPage(sheet, page, folder, i, out) && ok;
    if (page && text == "Monitor") ok = TourMonitorPage(sheet, page, folder, i, out) && ok;
  }
  return ok;
}

}  // namespace

int ControlPanelTour(const std::string& folder, std::FILE* out) {
  DWORD process = host::StartProgram("control.exe desk.cpl");
  if (!process) {
    std::fprintf(out, "(control.exe desk.cpl did not start)\n");
    return 1;
  }
  HWND sheet = nullptr;
  WaitFor([&] { return (sheet = FindWindowA(nullptr, kSheetTitle)) != nullptr && IsWindowVisible(sheet); });
  if (!sheet) {
    std::fprintf(out, "(no \"%s\" window appeared)\n", kSheetTitle);
    return 1;
  }
  std::fprintf(out, "\"%s\" opened by control.exe desk.cpl\n", kSheetTitle);
  bool ok = TourTabs(sheet, folder, out);
  SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  DWORD code = host::WaitForProgram(process, kPatienceMs);
  if (code == STILL_ACTIVE) {
    std::fprintf(out, "(the control panel did not close)\n");
    return 1;
  }
  std::fprintf(out, "closed with OK; control.exe ended with %lu\n", code);
  return ok ? 0 : 1;
}

}  // namespace ovx
