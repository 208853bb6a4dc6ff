// Running a scenario: this thread (the boot process's) acts as the person at the station. The programs run on
// their own hosted threads on the real clock, so every action goes through the input queue or a message, and
// every check waits, within a bound, for the programs to get there.
#include "scenario.h"

#include "desktop_report.h"
#include "station_layout.h"

#include <adapter_tour.h>
#include <commctrl.h>
#include <host/adapter.h>
#include <host/gdi.h>
#include <host/station.h>
#include <mode_file_report.h>
#include <monitor_view.h>
#include <monitor_db/monitor_cache.h>
#include <monitor_db/monitor_text.h>
#include <host/shell.h>
#include <host/user.h>
#include <prsht.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace ovx::scenario {
namespace {

// How long a program may take to finish with the input it was given before the next line goes on.
constexpr DWORD kSettleMs = 5000;
// How long checks that name no time wait: a tab to change, a text to appear, a box to open.
constexpr DWORD kBriefMs = 2000;
constexpr DWORD kBoxMs = 10000;
constexpr DWORD kPollMs = 20;

using Result = std::optional<std::string>;  // why the line failed; nothing when it passed

bool WaitFor(DWORD milliseconds, const std::function<bool()>& done) {
  for (DWORD start = GetTickCount();;) {
    if (done()) return true;
    if (GetTickCount() - start >= milliseconds) return done();
    Sleep(kPollMs);
  }
}

// Gives the window's thread the time to take the input it was given. A window of this very thread (a test's)
// is served at once.
void Settle(HWND window) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    host::user::PumpMessages();
  else
    host::user::WaitUntilIdle(window, kSettleMs);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A message box's text on the lines below its first, indented under it.
std::string BoxText(const std::string& text) {
  std::string indented;
  for (char c : text) indented += c == '\n' ? std::string("\n    ") : std::string(1, c);
  return Quoted(indented);
}

// What the window itself answers to WM_GETTEXT, as a person reads it on the screen: a control that keeps its
// own text (the pages' transparent labels) has none in the window manager's record, which GetWindowTextA gives
// for another program's window.
std::string TextOf(HWND window) {
  char text[512] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// What a control shows, asked with WM_GETTEXT: a program may keep a control's text itself (the Monitor page's
// transparent labels do), and the window's own title of another program's control is not what it shows.
std::string ShownText(HWND control) {
  char text[512] = {};
  SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// A caption as the eye reads it: "&Apply" shows as "Apply", "&&" as "&".
std::string WithoutMnemonic(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

std::vector<HWND> VisibleTopLevelWindows(const std::string& title) {
  std::vector<HWND> found;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && TextOf(w) == title) found.push_back(w);
  return found;
}

// The top-level window a window lies in.
HWND RootOf(HWND window) {
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

bool Shown(HWND window) { return GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE; }

// The visible windows inside `top`, nearest first (breadth first, each level in z-order); the first that
// matches. Hidden windows and what they hold (a sheet's other pages) are left out.
HWND FindInside(HWND top, const std::function<bool(HWND)>& matches) {
  std::deque<HWND> pending{top};
  while (!pending.empty()) {
    HWND parent = pending.front();
    pending.pop_front();
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!Shown(child)) continue;
      if (matches(child)) return child;
      pending.push_back(child);
    }
  }
  return nullptr;
}

class Runner {
 public:
  explicit Runner(const Options& options) : options_(options), out_(options.out) {}

  Result Run(const Line& line) {
    const std::string& verb = line.verb;
    if (verb == "start") return Start(line.commandLine);
    if (verb == "wait-window") return WaitWindow(line.args[0], line.milliseconds);
    if (verb == "wait-gone") return WaitGone(line.args[0], line.milliseconds);
    if (verb == "tab") return Tab(line.args[0]);
    if (verb == "click") return Click(line);
    if (verb == "tree") return Tree(line.args);
    if (verb == "tree-menu") return Tree(line.args, true);
    if (verb == "print-model") return PrintModel(line.args[0], line.args[1], line.args[2]);
    if (verb == "key") return Key(line.keys);
    if (verb == "type") return Type(line.args[0]);
    if (verb == "answer") return Answer(line.args[0], line.button);
    if (verb == "expect-text") return ExpectText(line.id, line.args[1]);
    if (verb == "print-text") return PrintText(line.id);
    if (verb == "print-registry") return PrintRegistry(line);
    if (verb == "print-file") return PrintFile(line.args[0]);
    if (verb == "print-mode-file") return PrintModeFile(line.args[0]);
    if (verb == "print-adapter") return PrintAdapter();
    if (verb == "wait") return Wait(line.milliseconds);
    if (verb == "screenshot") return Screenshot(line.args[0], false);
    if (verb == "screenshot-monitor") return Screenshot(line.args[0], true);
    if (verb == "adapter") return Adapter(line.args[0]);
    if (verb == "drag") return Drag(line);
    if (verb == "sysmenu") return SystemMenu(line.title, line.id);
    if (verb == "click-tool") return ClickTool(line.title, line.id);
    if (verb == "print-window") return PrintWindow(line.title);
    if (verb == "tray-click") return TrayClick(static_cast<UINT>(line.id), line.button == 1);
    if (verb == "menu") return ChooseMenuItem(static_cast<UINT>(line.id));
    if (verb == "menu-bar") return OpenMenuBarItem(line.title, line.args.back());
    if (verb == "print-tray") return PrintTray();
    if (verb == "print-desktop") return PrintDesktop();
    if (verb.rfind("cad-", 0) == 0 || verb == "print-cad") return CadLine(line);
    return "no action for \"" + verb + "\"";
  }

  // What else the person would see that explains a failure: an open message box.
  std::string Context() const {
    std::string context;
    for (auto& box : host::user::OpenMessageBoxes())
      context += "\n  (a message box is open: " + Quoted(box.caption) + ": " + BoxText(box.text) + ")";
    return context;
  }

 private:
  Result Start(const std::string& commandLine) {
    UINT started = WinExec(commandLine.c_str(), SW_SHOWNORMAL);
    if (started <= 31) return "it did not start (WinExec answered " + std::to_string(started) + ")";
    return std::nullopt;
  }

  Result WaitWindow(const std::string& title, DWORD milliseconds) {
    std::vector<HWND> found;
    if (!WaitFor(milliseconds, [&] { return !(found = VisibleTopLevelWindows(title)).empty(); }))
      return "no window " + Quoted(title) + " appeared within " + Seconds(milliseconds);
    Settle(found.front());
    return std::nullopt;
  }

  Result WaitGone(const std::string& title, DWORD milliseconds) {
    if (!WaitFor(milliseconds, [&] { return VisibleTopLevelWindows(title).empty(); }))
      return "the window " + Quoted(title) + " was still there after " + Seconds(milliseconds);
    return std::nullopt;
  }

  Result Wait(DWORD milliseconds) {
    Sleep(milliseconds);
    return std::nullopt;
  }

  Result Foreground(HWND* window) {
    *window = GetForegroundWindow();
    if (!*window || !IsWindow(*window)) return std::string("no window is in the foreground");
    return std::nullopt;
  }

  // Clicks the middle of `area` (screen coordinates) with the left button, as a person does, if it falls
  // inside `window`'s own top-level window; then waits for the program to take it.
  Result ClickAt(HWND window, const RECT& area, const std::string& what) {
    POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    HWND under = WindowFromPoint(at);
    if (RootOf(under) != RootOf(window)) return what + " is covered by " + Quoted(TextOf(RootOf(under)));
    host::user::Click(at.x, at.y);
    Settle(window);
    return std::nullopt;
  }

  Result Tab(const std::string& title) {
    HWND sheet;
    if (auto error = Foreground(&sheet)) return error;
    HWND tabs = PropSheet_GetTabControl(sheet);
    if (!tabs) tabs = FindInside(sheet, [](HWND w) { return ClassOf(w) == WC_TABCONTROLA; });
    if (!tabs) return "the foreground window " + Quoted(TextOf(sheet)) + " has no tabs";
    int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    std::string titles;
    for (int i = 0; i < count; ++i) {
      char text[128] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
      titles += (titles.empty() ? "" : ", ") + Quoted(text);
      if (WithoutMnemonic(text) != WithoutMnemonic(title)) continue;
      RECT area;
      SendMessageA(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&area));
      MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&area), 2);
      if (auto error = ClickAt(tabs, area, "the tab " + Quoted(title))) return error;
      if (!WaitFor(kBriefMs, [&] { return SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == i; }))
        return "the sheet stayed on its tab " + std::to_string(SendMessageA(tabs, TCM_GETCURSEL, 0, 0) + 1);
      Settle(sheet);
      return std::nullopt;
    }
    return "no tab " + Quoted(title) + " in " + Quoted(TextOf(sheet)) + " (its tabs: " + titles + ")";
  }

  // A control of the foreground window or of the dialogs inside it, by id or by caption.
  Result FindControl(const Line& line, int id, HWND* control) {
    HWND top;
    if (auto error = Foreground(&top)) return error;
    std::string caption = id < 0 ? WithoutMnemonic(line.args[0]) : "";
    *control = FindInside(top, [&](HWND w) {
      return id >= 0 ? GetDlgCtrlID(w) == id : WithoutMnemonic(TextOf(w)) == caption;
    });
    if (*control) return std::nullopt;
    return "no control " + (id >= 0 ? std::to_string(id) : Quoted(line.args[0])) + " is shown in " +
           Quoted(TextOf(top));
  }

  Result Click(const Line& line) {
    HWND control;
    if (auto error = FindControl(line, line.id, &control)) return error;
    std::string what = "the control " + (line.id >= 0 ? std::to_string(line.id) : Quoted(line.args[0]));
    if (!IsWindowEnabled(control)) return what + " is disabled";
    RECT area;
    GetWindowRect(control, &area);
    return ClickAt(control, area, what);
  }

  static std::string ItemText(HWND tree, HTREEITEM item) {
    char text[256] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return text;
  }

  static HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
  }

  static HTREEITEM FindItem(HWND tree, HTREEITEM first, const std::string& text, std::string* seen) {
    for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
      std::string itemText = ItemText(tree, item);
      if (itemText == text) return item;
      *seen += (seen->empty() ? "" : ", ") + Quoted(itemText);
    }
    return nullptr;
  }

  static HTREEITEM FirstChild(HWND tree, HTREEITEM parent) {
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    return Next(tree, parent, TVGN_CHILD);
  }

  // Expands the path down to its last item, then clicks that item's label as a person selects it.
  // Clicks the item's label; with `right`, a right click that opens the tree's context menu (left to `menu`).
  Result Tree(const std::vector<std::string>& path, bool right = false) {
    HWND top;
    if (auto error = Foreground(&top)) return error;
    HWND tree = FindInside(top, [](HWND w) { return ClassOf(w) == WC_TREEVIEWA; });
    if (!tree) return "no tree view is shown in " + Quoted(TextOf(top));
    HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
    HTREEITEM level = root, item = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
      std::string seen;
      item = FindItem(tree, level, path[i], &seen);
      // A tree with one root may be walked from below it.
      if (!item && i == 0 && root && !Next(tree, root, TVGN_NEXT)) {
        std::string below;
        item = FindItem(tree, FirstChild(tree, root), path[i], &below);
        if (!below.empty()) seen += ", below it " + below;
      }
      if (!item) return "no item " + Quoted(path[i]) + " in the tree (there: " + (seen.empty() ? "nothing" : seen) + ")";
      if (i + 1 < path.size()) level = FirstChild(tree, item);
    }
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT area{};
    std::memcpy(&area, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle's first bytes
    if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&area)))
      return "the item " + Quoted(path.back()) + " cannot be shown";
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&area), 2);
    if (right) {
      host::user::Click((area.left + area.right) / 2, (area.top + area.bottom) / 2, host::user::Button::Right);
      Settle(tree);
      return std::nullopt;
    }
    if (auto error = ClickAt(tree, area, "the item " + Quoted(path.back()))) return error;
    if (!WaitFor(kBriefMs, [&] { return Next(tree, nullptr, TVGN_CARET) == item; }))
      return "the item " + Quoted(path.back()) + " was not selected";
    return std::nullopt;
  }

  Result Key(const std::vector<UINT>& keys) {
    HWND top;
    if (auto error = Foreground(&top)) return error;
    for (size_t i = 0; i + 1 < keys.size(); ++i) host::user::PressKey(keys[i]);
    host::user::TypeKey(keys.back());
    for (size_t i = keys.size() - 1; i-- > 0;) host::user::ReleaseKey(keys[i]);
    Settle(top);
    return std::nullopt;
  }

  Result Type(const std::string& text) {
    HWND top;
    if (auto error = Foreground(&top)) return error;
    host::user::TypeText(text);
    Settle(top);
    return std::nullopt;
  }

  Result Answer(const std::string& name, int button) {
    if (!WaitFor(kBoxMs, [] { return !host::user::OpenMessageBoxes().empty(); }))
      return "no message box opened within " + Seconds(kBoxMs);
    auto box = host::user::OpenMessageBoxes().front();
    std::fprintf(out_, "  message box %s: %s\n", Quoted(box.caption).c_str(), BoxText(box.text).c_str());
    if (!host::user::AnswerMessageBox(button)) return "the message box " + Quoted(box.caption) + " has no " + name + " button";
    auto open = [&] {
      for (auto& still : host::user::OpenMessageBoxes())
        if (still.caption == box.caption && still.text == box.text && still.owner == box.owner) return true;
      return false;
    };
    if (!WaitFor(kBoxMs, [&] { return !open(); })) return "the message box " + Quoted(box.caption) + " stayed open";
    if (box.owner && IsWindow(box.owner)) Settle(box.owner);
    return std::nullopt;
  }

  Result ExpectText(int id, const std::string& expected) {
    HWND control = nullptr;
    Line byId;
    std::string text;
    bool same = WaitFor(kBriefMs, [&] {
      if (FindControl(byId, id, &control)) return false;
      return (text = ShownText(control)) == expected;
    });
    if (same) return std::nullopt;
    if (auto error = FindControl(byId, id, &control)) return error;
    return "the control " + std::to_string(id) + " reads " + Quoted(text) + ", not " + Quoted(expected);
  }

  Result PrintText(int id) {
    HWND control;
    if (auto error = FindControl(Line{}, id, &control)) return error;
    std::fprintf(out_, "  %d: %s\n", id, Quoted(ShownText(control)).c_str());
    return std::nullopt;
  }

  Result PrintRegistry(const Line& line) {
    HKEY key;
    if (RegOpenKeyExA(line.root, line.path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return "there is no key " + line.args[0];
    RegCloseKey(key);
    PrintRegistryKey(line.root, line.path, 1, out_);
    return std::nullopt;
  }

  Result PrintFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "there is no file " + path;
    std::string bytes;
    char chunk[4096];
    DWORD read;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read) bytes.append(chunk, read);
    CloseHandle(file);
    std::fprintf(out_, "  %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::string row;
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;  // CR LF ends a line as LF does
      if (c == '\n' || i + 1 == bytes.size()) {
        if (c != '\n') row += static_cast<char>(c);
        std::fprintf(out_, row.empty() ? "\n" : "    %s\n", row.c_str());
        row.clear();
      } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
        row += static_cast<char>(c);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        row += escaped;
      }
    }
    return std::nullopt;
  }

  // OVX.INF record by record, as `ovx inspect` shows it.
  Result PrintModeFile(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "there is no file " + path;
    std::fflush(out_);
    if (mode_file_report::PrintModeFile(host::HostPath(path), false, out_, path) == 2) return "cannot read " + path;
    return std::nullopt;
  }

  // One model of an OVX.BIN or OVX.MON as the Monitor page reads it: its timings in timing order.
  Result PrintModel(const std::string& path, const std::string& maker, const std::string& name) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "there is no file " + path;
    monitor_db::MonitorManufacturer* database = nullptr;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char start[sizeof monitor_db::kCacheSignature] = {};
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) {
      ReadFile(file, start, sizeof start - 1, &read, nullptr);
      CloseHandle(file);
    }
    bool cache = std::strcmp(start, monitor_db::kCacheSignature) == 0;
    bool readOk = cache ? monitor_db::ReadMonitorCache(&database, path.c_str())
                        : monitor_db::ReadMonitorText(path.c_str(), &database);
    monitor_db::MonitorModel* model = nullptr;
    bool found = readOk && monitor_db::FindModelByNames(database, maker.c_str(), name.c_str(), nullptr, &model);
    if (found) {
      std::fprintf(out_, "%s / %s: %d timings\n", maker.c_str(), name.c_str(), monitor_db::CountTimings(model));
      for (const monitor_db::MonitorTiming* t = model->newest; t; t = t->older)
        std::fprintf(out_, "  %-9s depth %-2lu zoom %lu %-2s  %ld kHz  H %ld %ld %ld %ld  V %ld %ld %ld %ld\n",
                     monitor_db::ResolutionKeyName(t->resolution), static_cast<unsigned long>(t->depth),
                     static_cast<unsigned long>(t->zoom), t->interlaced ? "I" : "NI",
                     static_cast<long>(t->block.pixelClock), static_cast<long>(t->block.hDisp),
                     static_cast<long>(t->block.hFrontPorch), static_cast<long>(t->block.hSync),
                     static_cast<long>(t->block.hBackPorch), static_cast<long>(t->block.vDisp),
                     static_cast<long>(t->block.vFrontPorch), static_cast<long>(t->block.vSync),
                     static_cast<long>(t->block.vBackPorch));
    }
    monitor_db::FreeMonitorTree(&database);
    if (!readOk) return "cannot read " + path;
    if (!found) return "no model " + Quoted(name) + " of " + Quoted(maker) + " in " + path;
    return std::nullopt;
  }

  Result PrintAdapter() {
    std::fflush(out_);
    driver::PrintAdapterTour(out_);
    return std::nullopt;
  }

  // The screen's pixels, or what the monitor shows of them (the picture placed by the timing in force).
  Result Screenshot(const std::string& name, bool monitor) {
    fs::path path = name;
    if (path.is_relative() && !options_.outDir.empty()) path = fs::path(options_.outDir) / path;
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    if (HWND top = GetForegroundWindow()) Settle(top);
    bool saved = monitor ? host::monitor::SaveMonitorScreenshot(path.string()) : host::gdi::SaveScreenshot(path.string());
    if (!saved) return "could not write " + path.string();
    std::fprintf(out_, "  %s: %s\n", monitor ? "monitor screenshot" : "screenshot", path.string().c_str());
    return std::nullopt;
  }

  // As `ovx script --adapter`: the station's adapter becomes the preset's or the file's.
  Result Adapter(const std::string& presetOrFile) {
    std::string why;
    if (!host::adapter::UseConfig(presetOrFile, &why)) return why;
    return std::nullopt;
  }

  Result TopLevel(const std::string& title, HWND* window) {
    std::vector<HWND> found = VisibleTopLevelWindows(title);
    if (found.empty()) return "no window " + Quoted(title) + " is shown";
    *window = found.front();
    return std::nullopt;
  }

  // The button goes down at the first point, the mouse moves there in steps of at most 8 pixels, and the
  // button comes up at the second point; the window under the first point takes each step before the next.
  Result Drag(const Line& line) {
    POINT from{line.points[0], line.points[1]}, to{line.points[2], line.points[3]};
    if (!line.title.empty()) {
      HWND window;
      if (auto error = TopLevel(line.title, &window)) return error;
      ClientToScreen(window, &from);
      ClientToScreen(window, &to);
    }
    HWND target = WindowFromPoint(from);
    if (!target) return std::string("no window lies under the point where the drag starts");
    host::user::MoveMouse(from.x, from.y);
    host::user::PressButton();
    Settle(target);
    const int steps = std::max<int>(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 8);
    for (int i = 1; i <= steps; ++i) {
      host::user::MoveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      Settle(target);
    }
    host::user::ReleaseButton();
    Settle(target);
    return std::nullopt;
  }

  // The CAD host's verbs are `ovx cad`'s (CadHooks).
  Result CadLine(const Line& line) {
    if (!GetCadHooks().scriptLine) return std::string("the CAD host is not part of this build");
    std::fflush(out_);
    std::string why = GetCadHooks().scriptLine(line.verb, line.args, out_);
    if (why.empty()) return std::nullopt;
    return why;
  }

  // The choice arrives as the system menu delivers it: WM_SYSCOMMAND with the item's id, posted.
  Result SystemMenu(const std::string& title, int id) {
    HWND window;
    if (auto error = TopLevel(title, &window)) return error;
    HMENU menu = GetSystemMenu(window, FALSE);
    const UINT state = menu ? GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) : 0xFFFFFFFF;
    if (state == 0xFFFFFFFF) return Quoted(title) + " has no system menu item " + std::to_string(id);
    if (state & (MF_GRAYED | MF_DISABLED)) return "the system menu item " + std::to_string(id) + " is disabled";
    POINT at;
    GetCursorPos(&at);
    PostMessageA(window, WM_SYSCOMMAND, static_cast<WPARAM>(id), MAKELPARAM(at.x, at.y));
    Settle(window);
    return std::nullopt;
  }

  // Clicks the middle of the toolbar button with that command in the window.
  Result ClickTool(const std::string& title, int id) {
    HWND window;
    if (auto error = TopLevel(title, &window)) return error;
    HWND toolbar = FindInside(window, [](HWND w) { return ClassOf(w) == TOOLBARCLASSNAMEA; });
    if (!toolbar) return Quoted(title) + " shows no toolbar";
    const LRESULT index = SendMessageA(toolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0);
    if (index < 0) return "the toolbar of " + Quoted(title) + " has no button " + std::to_string(id);
    if (!SendMessageA(toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0))
      return "the toolbar button " + std::to_string(id) + " is disabled";
    RECT area;
    SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return ClickAt(toolbar, area, "the toolbar button " + std::to_string(id));
  }

  // Moves the mouse onto the notification area's icon and clicks it there, as a person does.
  Result TrayClick(UINT id, bool right) {
    for (const host::shell::TrayIcon& icon : host::shell::TrayIcons()) {
      if (icon.id != id) continue;
      host::user::MoveMouse((icon.rect.left + icon.rect.right) / 2, (icon.rect.top + icon.rect.bottom) / 2);
      if (!host::shell::ClickTrayIcon(icon.window, id, right ? host::user::Button::Right : host::user::Button::Left))
        return "the tray icon " + std::to_string(id) + " took no click";
      Settle(icon.window);
      return std::nullopt;
    }
    return "the notification area has no icon " + std::to_string(id);
  }

  // Chooses the item of the popup menu being tracked, as the menu's own input would.
  Result ChooseMenuItem(UINT id) {
    HWND shown = nullptr;
    if (!WaitFor(kSettleMs, [&] { return (shown = FindWindowA("#32768", nullptr)) && IsWindowVisible(shown); }))
      return std::string("no popup menu is open");
    const size_t before = host::user::TrackedMenus().size();
    host::user::ScriptChooseMenuItem(id);
    // A menu waiting for input looks at the script when its thread wakes.
    for (HWND owner = GetWindow(shown, GW_OWNER); owner; owner = nullptr) PostMessageA(owner, WM_NULL, 0, 0);
    PostMessageA(shown, WM_NULL, 0, 0);
    if (!WaitFor(kSettleMs, [&] { return host::user::TrackedMenus().size() > before; })) {
      host::user::ClearScript();
      return std::string("the menu did not take the choice");
    }
    const host::user::TrackedMenu menu = host::user::TrackedMenus().back();
    if (menu.chosen != id) return "the menu has no item " + std::to_string(id) + " that can be chosen";
    if (IsWindow(menu.owner)) Settle(menu.owner);
    return std::nullopt;
  }

  // Clicks the menu bar item labelled `item` ("File" or "&File", in any case) of the window TITLE, or of the
  // foreground window; a popup item is then open for `menu ID`, a command is chosen by the click.
  Result OpenMenuBarItem(const std::string& title, const std::string& item) {
    HWND window;
    if (auto error = title.empty() ? Foreground(&window) : TopLevel(title, &window)) return error;
    HMENU bar = GetMenu(window);
    if (!bar) return Quoted(TextOf(window)) + " has no menu bar";
    auto plain = [](std::string text) {
      text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    };
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      char text[128] = "";
      GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (plain(text) != plain(item)) continue;
      const std::string what = "the menu bar item " + Quoted(item);
      if (GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return what + " is disabled";
      RECT area;
      if (!GetMenuItemRect(window, bar, static_cast<UINT>(i), &area)) return what + " is not shown";
      if (auto error = ClickAt(window, area, what)) return error;
      auto dropped = [] {
        HWND shown = FindWindowA("#32768", nullptr);
        return shown && IsWindowVisible(shown);
      };
      if (GetSubMenu(bar, i) && !WaitFor(kSettleMs, dropped)) return what + " opened no menu";
      return std::nullopt;
    }
    return Quoted(TextOf(window)) + " has no menu bar item " + Quoted(item);
  }

  Result PrintTray() {
    for (const host::shell::TrayIcon& icon : host::shell::TrayIcons())
      std::fprintf(out_, "tray icon %u: \"%s\"%s\n", icon.id, icon.tip.c_str(), icon.icon ? "" : " (no icon)");
    return std::nullopt;
  }

  Result PrintDesktop() {
    ovx::PrintDesktop(out_);
    return std::nullopt;
  }

  Result PrintWindow(const std::string& title) {
    HWND window;
    if (auto error = TopLevel(title, &window)) return error;
    Settle(window);
    RECT r;
    GetWindowRect(window, &r);
    std::fprintf(out_, "  %s: (%ld, %ld) to (%ld, %ld), %ld x %ld\n", Quoted(title).c_str(), r.left, r.top, r.right,
                 r.bottom, r.right - r.left, r.bottom - r.top);
    return std::nullopt;
  }

  static std::string Seconds(DWORD milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", milliseconds / 1000.0);
    return text;
  }

  const Options& options_;
  std::FILE* out_;
};

}  // namespace

std::optional<Failure> Run(const std::vector<Line>& lines, const Options& options) {
  Runner runner(options);
  for (const Line& line : lines) {
    std::fprintf(options.out, "> %s\n", line.text.c_str());
    std::fflush(options.out);
    Result error = runner.Run(line);
    std::fflush(options.out);
    if (error) return Failure{options.file, line.number, line.text, *error + runner.Context()};
  }
  return std::nullopt;
}

}  // namespace ovx::scenario
