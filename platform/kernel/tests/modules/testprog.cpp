// A program: loads TESTA.DLL, reports its command line and ends with 7. Started with "instance" it counts
// its starts in a global, reports the count and stays until C:\\WINDOWS\\GO exists; with "fatal" it ends
// through FatalExit(5) while a second thread of it waits.
#include <windows.h>

static int g_starts;

static int RunInstance() {
  char text[64];
  wsprintfA(text, "TESTPROG instance %d\n", ++g_starts);
  OutputDebugStringA(text);
  for (int i = 0; i < 1000 && GetFileAttributesA("C:\\WINDOWS\\GO") == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  return 8;
}

// "fatal": a second thread waits for ever while the first calls FatalExit(5), which ends both.
static DWORD WINAPI WaitForEver(LPVOID started) {
  OutputDebugStringA("TESTPROG waiting\n");
  SetEvent((HANDLE)started);
  for (;;) Sleep(10);
}

static int RunFatal() {
  HANDLE started = CreateEventA(NULL, TRUE, FALSE, NULL);
  HANDLE waiter = CreateThread(NULL, 0, WaitForEver, started, 0, NULL);
  WaitForSingleObject(started, 10000);
  FatalExit(5);
  CloseHandle(waiter);
  return 9;  // never reached
}

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int show) {
  char text[512];
  wsprintfA(text, "TESTPROG tail \"%s\" show %d own %d\n", commandTail, show,
            GetModuleHandleA(NULL) == instance);
  OutputDebugStringA(text);
  if (lstrcmpiA(commandTail, "instance") == 0) return RunInstance();
  if (lstrcmpiA(commandTail, "fatal") == 0) return RunFatal();
  HMODULE a = LoadLibraryA("testa");
  if (!a) return 1;
  if (lstrcmpiA(commandTail, "keep") != 0) FreeLibrary(a);
  return 7;
}
