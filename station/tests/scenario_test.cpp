// Scenarios: what the reader accepts and refuses, and that a failing line is named with its number, its text
// and why, whether it fails when read or when run.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <host_testing/station_fixture.h>

#include <atomic>
#include <cstdio>

#include "scenario.h"

namespace {

using ovx::scenario::Failure;
using ovx::scenario::Parse;

// Each bad line is read inside a small file, so the test checks both the reason given and the line
// number it is charged to.
TEST(ScenarioReader, RefusesLinesItCannotRunAndNamesThem) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"frobnicate 3", "unknown verb \"frobnicate\" (the verbs: start, wait-window, wait-gone, tab, click, tree,"},
      {"wait-window", "usage: wait-window \"TITLE\" [SECONDS]"},
      {"wait-window \"Display Properties\" ten", "\"ten\" is no number of seconds from 0 to 3600"},
      {"wait 4000", "\"4000\" is no number of seconds from 0 to 3600"},
      {"wait -1", "\"-1\" is no number of seconds from 0 to 3600"},
      {"click \"Apply", "a quoted text is not closed"},
      {"click ab\"c\"", "a quote inside a word; quote the whole argument"},
      {"click \"OK\"\"Cancel\"", "a quoted text must be followed by a blank"},
      {"click 1 2", "usage: click ID|\"TEXT\""},
      {"click 70000", "\"70000\" is no control id (a number from 0 to 65535)"},
      {"\"tab\" Colour", "a line starts with a verb, not a quoted text"},
      {"key CTRL+FOO", "\"FOO\" is no key"},
      {"key META+X", "\"META\" is no modifier (SHIFT, CTRL, ALT)"},
      {"key F13", "\"F13\" is no key"},
      {"answer MAYBE", "\"MAYBE\" is no message box button (OK, CANCEL, YES, NO, RETRY, ABORT, IGNORE)"},
      {"expect-text Apply \"x\"", "\"Apply\" is no control id (a number from 0 to 65535)"},
      {"print-registry HKXX\\Foo", "\"HKXX\" is no registry root (HKLM, HKCU, HKCR, HKU, HKCC, HKDD)"},
      {"print-file /etc/passwd", "\"/etc/passwd\" is no C:\\ path"},
      {"type \"caf\xE9\"", "type takes printable ASCII characters only"},
      {"print-adapter now", "usage: print-adapter"},
      {"tree \"\"", "an empty title"},
      {"drag 1 2 3", "usage: drag [\"TITLE\"] X1 Y1 X2 Y2"},
      {"drag 1 2 3 four", "\"four\" is no coordinate (a whole number of pixels)"},
      {"sysmenu \"OVX Panovue\" refresh", "\"refresh\" is no control id (a number from 0 to 65535)"},
      {"click-tool \"\" 40001", "an empty title"},
      {"print-window", "usage: print-window \"TITLE\""},
      {"print-desktop now", "usage: print-desktop"},
      {"menu-bar", "usage: menu-bar [\"TITLE\"] \"ITEM\""},
      {"menu-bar \"CADHOST\" \"\"", "an empty menu bar item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Comments and blank lines count as lines: the failure names the file's own line number.
    std::string source = "# a scenario\n\nwait 1\n  " + std::string(c.line) + "  # why not\nwait 2\n";
    auto parsed = Parse("bad.scenario", source);
    ASSERT_TRUE(parsed.failure);
    EXPECT_EQ(parsed.failure->file, "bad.scenario");
    EXPECT_EQ(parsed.failure->number, 4);
    // rfind(why, 0) == 0 holds only when the reason starts with the expected text, so reasons that
    // go on with longer lists still match.
    EXPECT_EQ(parsed.failure->why.rfind(c.why, 0), 0u) << parsed.failure->why;
  }
}

TEST(ScenarioReader, ReadsEachVerbsArguments) {
  auto parsed = Parse("good.scenario",
                      "# opens the sheet\r\n"
                      "start control.exe  desk.cpl   # as the navigator starts it\r\n"
                      "wait-window \"Display Properties\" 2.5\n"
                      "click \"Say \\\"hi\\\" \\\\ C:\\WINDOWS\"\n"
                      "click 1213\n"
                      "click Apply\n"
                      "key shift+tab\n"
                      "answer YES\n"
                      "print-registry hklm\\SOFTWARE\\Orvane\n"
                      "tree \"(Standard monitor types)\" VGA\n"
                      "wait-gone Nothing\n"
                      "drag \"OVX Panovue\" 50 -6 130 120\n"
                      "sysmenu \"OVX Panovue\" 2002\n"
                      "click-tool \"OVX Panovue\" 40001\n"
                      "adapter panning");
  // Describe is only evaluated when the assertion fails, that is when failure is set.
  ASSERT_FALSE(parsed.failure) << parsed.failure->Describe();
  auto& lines = parsed.lines;
  // 15 lines of source, minus the comment-only first line, give 14 parsed lines.
  ASSERT_EQ(lines.size(), 14u);
  // Numbers are the file's own line numbers: the start line follows the comment line, so it is 2.
  EXPECT_EQ(lines[0].number, 2);
  // text keeps the inner spacing but drops the trailing comment and the blanks before it;
  // commandLine is everything after the verb, double space included.
  EXPECT_EQ(lines[0].text, "start control.exe  desk.cpl");
  EXPECT_EQ(lines[0].commandLine, "control.exe  desk.cpl");
  EXPECT_EQ(lines[1].args, (std::vector<std::string>{"Display Properties", "2.5"}));
  // Seconds may have a fraction: 2.5 becomes 2500 ms.
  EXPECT_EQ(lines[1].milliseconds, 2500u);
  EXPECT_EQ(lines[2].args[0], "Say \"hi\" \\ C:\\WINDOWS");
  // A quoted text is a caption, so id stays -1; 1213 unquoted is an id; Apply unquoted is no
  // number, so it too is a caption with id -1.
  EXPECT_EQ(lines[2].id, -1);
  EXPECT_EQ(lines[3].id, 1213);
  EXPECT_EQ(lines[4].id, -1);
  // Key names are read case-insensitively: shift+tab gives VK_SHIFT then VK_TAB.
  EXPECT_EQ(lines[5].keys, (std::vector<UINT>{VK_SHIFT, VK_TAB}));
  EXPECT_EQ(lines[6].button, IDYES);
  // The root name is case-insensitive too; the path after its backslash is kept as written.
  EXPECT_EQ(lines[7].root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(lines[7].path, "SOFTWARE\\Orvane");
  EXPECT_EQ(lines[8].args, (std::vector<std::string>{"(Standard monitor types)", "VGA"}));
  EXPECT_EQ(lines[9].milliseconds, 10000u);  // the default bound
  EXPECT_EQ(lines[9].number, 11);
  EXPECT_EQ(lines[10].title, "OVX Panovue");
  // Negative coordinates are accepted; only non-numbers are refused.
  EXPECT_EQ(lines[10].points, (std::vector<int>{50, -6, 130, 120}));
  EXPECT_EQ(lines[11].id, 2002);
  EXPECT_EQ(lines[12].title, "OVX Panovue");
  EXPECT_EQ(lines[12].id, 40001);
  EXPECT_EQ(lines[13].args[0], "panning");
}

// Runs on a station with the virtual clock, where every bounded wait passes at once.
class ScenarioRun : public host::testing::StationTest {
 protected:
  // The failure, and what the run printed.
  std::optional<Failure> Run(const std::string& source, std::string* printed = nullptr) {
    // A parse failure is reported here, but the run still goes ahead with whatever lines were
    // read.
    auto parsed = Parse("check.scenario", source);
    EXPECT_FALSE(parsed.failure);
    std::FILE* out = std::tmpfile();
    // Run gets the file name for failure messages, the fixture's root for relative output paths
    // (as the monitor test shows) and the temporary file for what it prints.
    auto failure = ovx::scenario::Run(parsed.lines, {"check.scenario", root(), out});
    std::rewind(out);
    std::string text;
    // Read byte by byte after the rewind, since the output's length is not known ahead.
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    // The printed text is handed back only when asked for, so callers that check just the failure
    // pass nothing.
    if (printed) *printed = text;
    return failure;
  }
};

// Each failing line sits second, after a print-registry that must succeed and before a screenshot
// line that must never run.
TEST_F(ScenarioRun, TheFirstFailingLineIsNamedAndNothingAfterItRuns) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"wait-window \"Nothing\" 1", "no window \"Nothing\" appeared within 1 s"},
      {"print-text 5", "no window is in the foreground"},
      {"tab \"Colour\"", "no window is in the foreground"},
      {"answer OK", "no message box opened within 10 s"},
      {"print-registry HKLM\\SOFTWARE\\Nowhere", "there is no key HKLM\\SOFTWARE\\Nowhere"},
      {"print-file C:\\nothing.txt", "there is no file C:\\nothing.txt"},
      {"sysmenu \"Nothing\" 2001", "no window \"Nothing\" is shown"},
      {"click-tool \"Nothing\" 40001", "no window \"Nothing\" is shown"},
      {"drag \"Nothing\" 1 1 2 2", "no window \"Nothing\" is shown"},
      {"menu-bar \"Nothing\" \"File\"", "no window \"Nothing\" is shown"},
      {"menu-bar \"File\"", "no window is in the foreground"},
      {"adapter nowhere",
       "no adapter preset or file named \"nowhere\" (presets: default panning zoomed two-boards pnp-monitor "
       "exact-version old-driver fixed-monitor wide-monitor)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string printed;
    auto failure = Run("print-registry HKLM\\SOFTWARE\n" + std::string(c.line) + "\nscreenshot never.png\n", &printed);
    ASSERT_TRUE(failure);
    // Describe puts "file:number: line" on one line and the reason, indented by two blanks, on the
    // next.
    EXPECT_EQ(failure->Describe(), "check.scenario:2: " + std::string(c.line) + "\n  " + c.why);
    // Every line is echoed with "> " before it runs; the bracketed key name shows the first line's
    // output.
    EXPECT_NE(printed.find("> print-registry HKLM\\SOFTWARE\n  [SOFTWARE]\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("> " + std::string(c.line) + "\n"), std::string::npos);
    // No "screenshot" anywhere proves the third line was neither echoed nor run after the failure.
    EXPECT_EQ(printed.find("screenshot"), std::string::npos);
  }
}

TEST_F(ScenarioRun, ControlsAreFoundInTheForegroundWindowByIdOrCaption) {
  // "#32770" is the system's dialog class, so the window needs no registered class.
  HWND window = CreateWindowExA(0, "#32770", "Test", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  SetForegroundWindow(window);
  // Child ids go in the HMENU parameter: 5 a visible static "Hi", 6 a disabled "&Apply" button, 7
  // a button without WS_VISIBLE.
  CreateWindowExA(0, "Static", "Hi", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window, (HMENU)5, nullptr, nullptr);
  CreateWindowExA(0, "Button", "&Apply", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 40, 100, 20, window, (HMENU)6,
                  nullptr, nullptr);
  CreateWindowExA(0, "Button", "Hidden", WS_CHILD, 10, 70, 100, 20, window, (HMENU)7, nullptr, nullptr);
  std::string printed;
  EXPECT_FALSE(Run("print-text 5\nexpect-text 5 Hi\n", &printed));
  // print-text prints the id and the text; expect-text prints nothing beyond its echo when it
  // passes.
  EXPECT_EQ(printed, "> print-text 5\n  5: \"Hi\"\n> expect-text 5 Hi\n");
  struct Case {
    const char* line;
    const char* why;
  };
  // "click Apply" finds the "&Apply" button, so the mnemonic ampersand does not count when
  // captions are matched; a hidden control counts as not shown.
  const Case cases[] = {
      {"expect-text 5 \"Hello\"", "the control 5 reads \"Hi\", not \"Hello\""},
      {"click Apply", "the control \"Apply\" is disabled"},
      {"click 6", "the control 6 is disabled"},
      {"click \"Hidden\"", "no control \"Hidden\" is shown in \"Test\""},
      {"print-text 7", "no control 7 is shown in \"Test\""},
      {"tab Colour", "the foreground window \"Test\" has no tabs"},
      {"tree Colour", "no tree view is shown in \"Test\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto failure = Run(c.line);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number, 1);
    EXPECT_EQ(failure->why, c.why);
  }
  DestroyWindow(window);
}

// A program on a hosted thread of its own, as the station's programs are: a window with a tree, an edit box
// and a button, and what the window was told.
struct Program {
  // Set by the program thread once its window exists; the test waits on it before running the
  // scenario.
  HANDLE ready = nullptr;
  HWND window = nullptr, tree = nullptr;
  // selectionAction stays -1 until a selection change arrives; clicks counts the Count button's
  // BN_CLICKED notices.
  std::atomic<int> selectionAction{-1}, clicks{0};
  // The text of the last item selected in the tree.
  std::string selected;
};
// The window procedure has no other way to reach the test's Program, so the test sets this before
// starting the thread and clears it at the end.
Program* g_program = nullptr;

// Records each tree selection change, its text and how it was made, and counts clicks on the
// button with id 30.
LRESULT CALLBACK ProgramProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_SELCHANGEDA) {
    auto* change = reinterpret_cast<NMTREEVIEWA*>(lParam);
    // The notice carries only the item's handle, so its text is fetched back with TVM_GETITEMA
    // into a 64-byte buffer.
    char text[64] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = change->itemNew.hItem;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(g_program->tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    g_program->selected = text;
    g_program->selectionAction = static_cast<int>(change->action);
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == 30 && HIWORD(wParam) == BN_CLICKED) ++g_program->clicks;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Appends an item with the given text as the last child of parent and returns its handle.
HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text) {
  TV_INSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Builds the program's window on this thread and pumps its messages until WM_QUIT, so input must
// cross threads as it does for a station's programs.
DWORD WINAPI ProgramThread(LPVOID) {
  // Registers the common control classes, so the tree view class exists before the tree is
  // created.
  InitCommonControls();
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProgramProc;
  // System colour indexes are passed as a class brush offset by one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "ScenarioProgram";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "ScenarioProgram", "Monitor Types", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 50,
                                50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                              WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 10, 10, 200,
                              120, window, reinterpret_cast<HMENU>(10), nullptr, nullptr);
  // One root, "Monitors", holding "(Standard monitor types)" with seven models and a second item
  // with no children; the tree tests rely on this shape.
  HTREEITEM root = Insert(tree, TVI_ROOT, "Monitors");
  HTREEITEM standard = Insert(tree, root, "(Standard monitor types)");
  for (const char* model : {"VGA", "Super VGA 800x600", "Super VGA 1024x768", "Super VGA 1280x1024",
                            "Super VGA 1600x1200", "Laptop Display Panel (640x480)", "Laptop Display Panel (800x600)"})
    Insert(tree, standard, model);
  Insert(tree, root, "Orvane");
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 220, 10, 150, 22,
                              window, reinterpret_cast<HMENU>(20), nullptr, nullptr);
  CreateWindowExA(0, "Button", "&Count", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 220, 40, 80, 24, window,
                  reinterpret_cast<HMENU>(30), nullptr, nullptr);
  // The window takes the foreground and the edit box the focus; the scenario still clicks the edit
  // before typing.
  SetForegroundWindow(window);
  SetFocus(edit);
  g_program->window = window;
  g_program->tree = tree;
  // The handles are stored before the event is set, so they are in place once the test's wait
  // returns.
  SetEvent(g_program->ready);
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop and the thread.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

TEST_F(ScenarioRun, ActionsReachAProgramOnItsOwnThreadAsAPersonsInputDoes) {
  Program program;
  g_program = &program;
  // Manual-reset and unsignalled, so the wait below returns only after the thread has set it.
  program.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, ProgramThread, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(program.ready, 10000), (DWORD)WAIT_OBJECT_0);
  std::string printed;
  // The tree's single root may be left out; the selection is announced as the mouse's.
  auto failure = Run(
      "wait-window \"Monitor Types\"\n"
      "tree \"(Standard monitor types)\" \"Laptop Display Panel (800x600)\"\n"
      "click 20\n"
      "type \"Hello, world\"\n"
      "key BACKSPACE\n"
      "key SHIFT+D\n"
      "expect-text 20 \"Hello, worlD\"\n"
      "click Count\n"
      "click 30\n",
      &printed);
  EXPECT_FALSE(failure) << failure->Describe() << "\n" << printed;
  EXPECT_EQ(program.selected, "Laptop Display Panel (800x600)");
  // The selection made by the tree verb reaches the program as TVC_BYMOUSE, as if the item were
  // clicked.
  EXPECT_EQ(program.selectionAction, TVC_BYMOUSE);
  // Two clicks: one by the caption "Count", matching "&Count", and one by id 30; "click 20" is on
  // the edit box and is not counted.
  EXPECT_EQ(program.clicks, 2);
  // The single root may also be named, giving the full path down to VGA.
  EXPECT_FALSE(Run("tree Monitors \"(Standard monitor types)\" VGA"));
  EXPECT_EQ(program.selected, "VGA");
  // Below an item with no children the reason lists "nothing".
  failure = Run("tree Orvane Nothing");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->why, "no item \"Nothing\" in the tree (there: nothing)");
  // At the top the reason lists what is there, with the single root's children shown after "below
  // it".
  failure = Run("tree Nothing");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->why, "no item \"Nothing\" in the tree (there: \"Monitors\", below it \"(Standard monitor types)\", "
                          "\"Orvane\")");
  // Posting WM_QUIT to the window puts it in the program thread's queue and ends its message loop.
  PostMessageA(program.window, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(program.ready);
  g_program = nullptr;
}

}  // namespace

namespace {

// The width and height in a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
  // Returns {0, 0} when the file cannot be opened or is shorter than 24 bytes.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {0, 0};
  unsigned char header[24] = {};
  size_t read = std::fread(header, 1, sizeof(header), file);
  std::fclose(file);
  if (read != sizeof(header)) return {0, 0};
  // The 8-byte PNG signature and the IHDR chunk's length and type come first, so width and height
  // are big-endian at bytes 16 and 20.
  auto big = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  return {big(16), big(20)};
}

TEST_F(ScenarioRun, TheMonitorsPictureIsSavedBesideTheScreens) {
  std::string printed;
  // Both paths are relative, so they are written under the station's root, and the missing "shots"
  // folder is created.
  auto failure = Run("screenshot screen.png\nscreenshot-monitor shots/monitor.png\n", &printed);
  EXPECT_FALSE(failure) << failure->Describe() << "\n" << printed;
  EXPECT_NE(printed.find("  monitor screenshot: " + root() + "/shots/monitor.png\n"), std::string::npos) << printed;
  // The tube's face whatever the mode; the screen is the desktop.
  EXPECT_EQ(PngSize(root() + "/shots/monitor.png"), std::make_pair(1024, 768));
  EXPECT_EQ(PngSize(root() + "/screen.png"), std::make_pair(1024, 768));
  // screenshot-monitor without a file is refused when read, before anything runs.
  auto parsed = Parse("check.scenario", "screenshot-monitor\n");
  ASSERT_TRUE(parsed.failure);
  EXPECT_EQ(parsed.failure->why, "usage: screenshot-monitor FILE");
}

}  // namespace
