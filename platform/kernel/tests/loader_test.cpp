// The module loader: search, reference counts per hosted process, attach and
// detach order, decorated names, and programs started as hosted processes.
#include <host_testing/station_fixture.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Loader = host::testing::StationTest;

// rfind with position 0 is a prefix test; only lines from the TESTA and REFUSE modules are kept,
// in the order they were written.
std::vector<std::string> AttachLines() {
  std::vector<std::string> lines;
  for (auto& line : host::DebugOutput())
    if (line.rfind("TESTA ", 0) == 0 || line.rfind("REFUSE ", 0) == 0) lines.push_back(line);
  return lines;
}

// The line the TESTA module is expected to write for an event, with its count and the calling
// process's id in hex.
std::string Pid(const char* event, int count) {
  char text[64];
  wsprintfA(text, "TESTA %s %d pid %lx\n", event, count, GetCurrentProcessId());
  return text;
}

TEST_F(Loader, CountsReferencesAndAttachesOncePerProcess) {
  HMODULE first = LoadLibraryA("TESTA.DLL");
  ASSERT_NE(first, nullptr);
  // A name without extension and in another case resolves to the same record, so it adds a
  // reference rather than attaching again.
  EXPECT_EQ(LoadLibraryA("testa"), first) << "name without extension, other case";
  EXPECT_EQ(AttachLines(), std::vector<std::string>{Pid("attach", 1)});
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(AttachLines().size(), 1u) << "one reference is still held";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(AttachLines(), (std::vector<std::string>{Pid("attach", 1), Pid("detach", 1)}));
  // After the second free the handle names nothing, so a third free fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FreeLibrary(first)) << "a freed module handle is stale";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// A line matching two prefixes would be listed twice; the prefixes used below never overlap.
std::vector<std::string> LinesStartingWith(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> lines;
  for (auto& line : host::DebugOutput())
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// TESTB links against TESTA, so TESTA attaches first and is a loaded module of the process without
// having been loaded by name.
TEST_F(Loader, LoadTimeDependenciesAttachBeforeAndDetachAfterTheirModule) {
  HMODULE b = LoadLibraryA("TESTB.DLL");
  ASSERT_NE(b, nullptr);
  HMODULE a = GetModuleHandleA("TESTA.DLL");
  ASSERT_NE(a, nullptr) << "the dependency is a loaded module of the process";
  EXPECT_EQ(LinesStartingWith({"TESTA ", "TESTB "}), (std::vector<std::string>{Pid("attach", 1), "TESTB attach\n"}));
  // This by-name load adds a reference to TESTA, so freeing TESTB detaches only TESTB and the
  // later free of a detaches TESTA.
  EXPECT_EQ(LoadLibraryA("testa"), a) << "the same module, no second attach";
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(LinesStartingWith({"TESTA ", "TESTB "}).back(), "TESTB detach\n") << "TESTA is still held by name";
  EXPECT_EQ(GetModuleHandleA("TESTB.DLL"), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(LinesStartingWith({"TESTA ", "TESTB "}),
            (std::vector<std::string>{Pid("attach", 1), "TESTB attach\n", "TESTB detach\n", Pid("detach", 1)}));
}

// With no reference of its own to TESTA, freeing TESTB detaches TESTB and then its dependency.
TEST_F(Loader, DependencyReleasedWithItsModule) {
  HMODULE b = LoadLibraryA("TESTB.DLL");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(LinesStartingWith({"TESTA ", "TESTB "}),
            (std::vector<std::string>{Pid("attach", 1), "TESTB attach\n", "TESTB detach\n", Pid("detach", 1)}));
  EXPECT_EQ(GetModuleHandleA("TESTA.DLL"), nullptr);
}

// NEEDREFUSE depends on REFUSE, whose entry point refuses; REFUSE is detached again and NEEDREFUSE
// writes no line at all.
TEST_F(Loader, RefusedDependencyFailsTheLoadBeforeTheModuleAttaches) {
  EXPECT_EQ(LoadLibraryA("NEEDREFUSE.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(LinesStartingWith({"REFUSE ", "NEEDREFUSE "}),
            (std::vector<std::string>{"REFUSE attach\n", "REFUSE detach\n"}));
  EXPECT_EQ(GetModuleHandleA("NEEDREFUSE.DLL"), nullptr);
  EXPECT_EQ(GetModuleHandleA("REFUSE.DLL"), nullptr);
}

TEST_F(Loader, ResolvesOnlyTheModulesOwnExportsAndUndecoratesStdcallNames) {
  HMODULE module = LoadLibraryA("TESTA.DLL");
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"_Add@8", true},     {"Add@8", true},         {"Add", true},   {"Version", true},
      {"_Version@0", true}, {"Hidden", false},       {"add", false},  {"LoadLibraryA", false},
      {"DllMain", true},    {"_Add@", false},        {"malloc", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FARPROC proc = GetProcAddress(module, c.name);
    EXPECT_EQ(proc != nullptr, c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    }
  }
  // Calling through the decorated name shows it reaches the WINAPI function itself: 40 + 2 gives
  // 42.
  auto add = reinterpret_cast<int(WINAPI*)(int, int)>(GetProcAddress(module, "_Add@8"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  FreeLibrary(module);
}

TEST_F(Loader, SystemModulesAreTheHostItself) {
  // Every system DLL name maps to one handle, and each load counts a reference, so both frees
  // succeed.
  HMODULE kernel = LoadLibraryA("Kernel32.Dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(LoadLibraryA("USER32"), kernel);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_TRUE(FreeLibrary(kernel));
}

TEST_F(Loader, FailuresSayWhy) {
  EXPECT_EQ(LoadLibraryA("NOSUCH.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  // A file that exists but is no module fails with ERROR_BAD_FORMAT rather than
  // ERROR_MOD_NOT_FOUND.
  WriteStationFile("C:\\WINDOWS\\SYSTEM\\JUNK.DLL", "not a module");
  EXPECT_EQ(LoadLibraryA("JUNK.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_FORMAT);
  EXPECT_EQ(LoadLibraryA("REFUSE.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
  // Windows calls the entry point again to detach a refused module.
  EXPECT_EQ(AttachLines(), (std::vector<std::string>{"REFUSE attach\n", "REFUSE detach\n"}));
  EXPECT_EQ(GetModuleHandleA("REFUSE.DLL"), nullptr);
}

TEST_F(Loader, InstalledModuleIsFoundWhereTheInstallationPutsIt) {
  ASSERT_TRUE(host::InstallModule("TESTA.DLL", "C:\\WINDOWS\\SYSTEM"));
  HMODULE module = LoadLibraryA("testa.dll");
  ASSERT_NE(module, nullptr);
  char path[MAX_PATH];
  // The file name reported is the Windows path, not the host path the installation linked.
  ASSERT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
  EXPECT_STRCASEEQ(path, "C:\\WINDOWS\\SYSTEM\\TESTA.DLL");
  EXPECT_EQ(GetModuleHandleA("TESTA"), module);
  char small[8];
  // With 8 bytes the name is cut to 7 characters plus the terminator, "C:\WIND", and 7 is
  // returned.
  EXPECT_EQ(GetModuleFileNameA(module, small, sizeof small), 7u);
  EXPECT_STREQ(small, "C:\\WIND");
  FreeLibrary(module);
}

TEST_F(Loader, ProgramRunsAsItsOwnProcessAndDetachesItsModulesAtTheEnd) {
  ASSERT_TRUE(host::InstallModule("TESTPROG.EXE", "C:\\WINDOWS"));
  // The test's own process holds TESTA, so the program's process is the second to attach and its
  // detach happens while the module stays loaded.
  HMODULE mine = LoadLibraryA("TESTA.DLL");
  ASSERT_NE(mine, nullptr);
  DWORD process = host::StartProgram("testprog keep", SW_SHOWMINIMIZED);
  ASSERT_NE(process, 0u);
  EXPECT_EQ(host::WaitForProgram(process, 20000), 7u);
  auto lines = AttachLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Pid("attach", 1));
  // The program's process attached and, ending with the module still loaded, detached.
  EXPECT_NE(lines[1].find("attach 2"), std::string::npos);
  EXPECT_NE(lines[2].find("detach 2"), std::string::npos);
  EXPECT_EQ(lines[1].substr(lines[1].find("pid")), lines[2].substr(lines[2].find("pid")));
  EXPECT_NE(lines[1].substr(lines[1].find("pid")), lines[0].substr(lines[0].find("pid")));
  bool sawTail = false;
  // The program echoes its command tail, quoted, and its show command; SW_SHOWMINIMIZED is 2.
  for (auto& line : host::DebugOutput()) sawTail |= line == "TESTPROG tail \"keep\" show 2 own 1\n";
  EXPECT_TRUE(sawTail);
  FreeLibrary(mine);
}

// FatalExit in a program ends that program, its waiting second thread too, after the station's handler
// heard of it; the station goes on and runs the next program.
TEST_F(Loader, FatalExitEndsTheCallingProgramOnly) {
  ASSERT_TRUE(host::InstallModule("TESTPROG.EXE", "C:\\WINDOWS"));
  std::vector<int> heard;
  // The handler gathers each code it hears; one FatalExit(5) call should give exactly {5}.
  host::SetFatalExitHandler([&](int code) { heard.push_back(code); });
  DWORD fatal = host::StartProgram("testprog fatal");
  ASSERT_NE(fatal, 0u);
  EXPECT_EQ(host::WaitForProgram(fatal, 20000), 5u);
  EXPECT_EQ(heard, std::vector<int>{5});
  auto debug = host::DebugOutput();
  EXPECT_NE(std::find(debug.begin(), debug.end(), "TESTPROG waiting\n"), debug.end());
  EXPECT_NE(std::find(debug.begin(), debug.end(), "FatalExit(5)\n"), debug.end());
  // The station still starts programs after one ended by FatalExit.
  DWORD next = host::StartProgram("testprog");
  ASSERT_NE(next, 0u);
  EXPECT_EQ(host::WaitForProgram(next, 20000), 7u);
}

// Two instances of one program each have their own global data, as two Windows processes do.
TEST_F(Loader, EachInstanceOfAProgramHasItsOwnData) {
  ASSERT_TRUE(host::InstallModule("TESTPROG.EXE", "C:\\WINDOWS"));
  auto instanceLines = [] {
    std::vector<std::string> lines;
    for (auto& line : host::DebugOutput())
      if (line.rfind("TESTPROG instance", 0) == 0) lines.push_back(line);
    return lines;
  };
  // Polls up to 500 times 10 ms, about five seconds, and succeeds only at exactly count lines.
  auto waitForLines = [&](size_t count) {
    for (int i = 0; i < 500 && instanceLines().size() < count; ++i) Sleep(10);
    return instanceLines().size() == count;
  };
  DWORD first = host::StartProgram("testprog instance");
  ASSERT_TRUE(waitForLines(1));
  DWORD second = host::StartProgram("testprog instance");
  ASSERT_TRUE(waitForLines(2));
  // The running instances end once this file exists, each with exit code 8.
  HANDLE go = CreateFileA("C:\\WINDOWS\\GO", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(go);
  EXPECT_EQ(host::WaitForProgram(first, 20000), 8u);
  EXPECT_EQ(host::WaitForProgram(second, 20000), 8u);
  // Both report instance 1, so neither saw the other's global data.
  EXPECT_EQ(instanceLines(), (std::vector<std::string>{"TESTPROG instance 1\n", "TESTPROG instance 1\n"}));
  // A third start, with none running, loads the program's file again.
  DeleteFileA("C:\\WINDOWS\\GO");
  DWORD third = host::StartProgram("testprog instance");
  ASSERT_TRUE(waitForLines(3));
  CloseHandle(CreateFileA("C:\\WINDOWS\\GO", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_EQ(host::WaitForProgram(third, 20000), 8u);
}

TEST_F(Loader, WinExecReportsAMissingProgram) {
  EXPECT_EQ(WinExec("nothing.exe", SW_SHOW), 2u);
  ASSERT_TRUE(host::InstallModule("TESTPROG.EXE", "C:\\Program Files\\Orvane OVX Deskforge"));
  // Unquoted, the blank ends the program name.
  EXPECT_EQ(WinExec("C:\\Program Files\\Orvane OVX Deskforge\\TESTPROG.EXE", SW_SHOW), 2u);
  UINT started = WinExec("\"C:\\Program Files\\Orvane OVX Deskforge\\TESTPROG.EXE\" x", SW_SHOW);
  EXPECT_GT(started, 31u);
}

}  // namespace
