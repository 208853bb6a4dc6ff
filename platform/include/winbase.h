/* KERNEL: files, mappings, memory, modules, threads, strings and the rest of
   what the utilities take from the Win32 kernel. */
#ifndef _WINBASE_H
#define _WINBASE_H

#include <stdarg.h>
#include <string.h> /* ZeroMemory and friends expand to memset/memcpy */
#include <windef.h>
#include <winnt.h>

/* Every declaration up to EXTERN_C_END gets C linkage, so C++ and C callers bind to the same
   undecorated kernel names. */
EXTERN_C_START

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

/* CreateFileA dispositions and flags */
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _SECURITY_ATTRIBUTES {
  /* The caller sets nLength to sizeof(SECURITY_ATTRIBUTES) before passing the structure. */
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

/* Offset and OffsetHigh together form one 64-bit file position for the operation, low half first. */
typedef struct _OVERLAPPED {
  ULONG_PTR Internal, InternalHigh;
  DWORD Offset, OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

/* On failure this returns INVALID_HANDLE_VALUE, not NULL, and GetLastError says why.
   dwCreationDisposition takes one of CREATE_NEW through TRUNCATE_EXISTING; the FILE_FLAG_* bits go
   into dwFlagsAndAttributes next to the attribute bits. */
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
/* The low 32 bits of the new position are returned, and the high part comes back through
   lpDistanceToMoveHigh. When that pointer is given, INVALID_SET_FILE_POINTER is also a valid low
   half, so only GetLastError tells a failure apart. */
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL WINAPI SetEndOfFile(HANDLE hFile);
/* Like SetFilePointer, INVALID_FILE_SIZE is ambiguous once lpFileSizeHigh is given; check
   GetLastError. */
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime);
BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME *lpCreationTime, const FILETIME *lpLastAccessTime,
                        const FILETIME *lpLastWriteTime);
/* Returns -1, 0 or 1 when the first time is earlier than, equal to or later than the second. */
LONG WINAPI CompareFileTime(const FILETIME *lpFileTime1, const FILETIME *lpFileTime2);
BOOL WINAPI CloseHandle(HANDLE hObject);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
/* Returns INVALID_FILE_ATTRIBUTES when the path does not exist or cannot be queried. */
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
/* When nBufferLength is too small, the return is the size needed including the terminator;
   otherwise it is the length copied without it. */
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR *lpFilePart);
/* These name folders inside the station; host::HostPath turns them into the host files that
   BootStation laid out. */
UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

/* FindFirstFileA and friends */
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh, nFileSizeLow;
  DWORD dwReserved0, dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
/* Returns INVALID_HANDLE_VALUE when nothing matches; the search handle is closed with FindClose,
   not CloseHandle. */
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

/* OpenFile and the 16-bit style file calls */
#define OFS_MAXPATHNAME 128
/* szPathName holds at most OFS_MAXPATHNAME (128) characters including the terminator, and nErrCode
   receives the error when OpenFile fails. */
typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;
/* The access mode (0 to 2) and the share mode (0x00 to 0x40) are each a field holding one value,
   not independent bits. OF_SHARE_DENY_READ (0x30) equals OF_SHARE_EXCLUSIVE | OF_SHARE_DENY_WRITE,
   so the share field must be compared whole. */
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_COMPAT 0x00000000
#define OF_SHARE_EXCLUSIVE 0x00000010
#define OF_SHARE_DENY_WRITE 0x00000020
#define OF_SHARE_DENY_READ 0x00000030
#define OF_SHARE_DENY_NONE 0x00000040
/* From OF_PARSE up, the flags choose what OpenFile does, and they combine with one access mode and
   one share mode. */
#define OF_PARSE 0x00000100
#define OF_DELETE 0x00000200
#define OF_VERIFY 0x00000400
#define OF_CANCEL 0x00000800
#define OF_CREATE 0x00001000
#define OF_PROMPT 0x00002000
#define OF_EXIST 0x00004000
#define OF_REOPEN 0x00008000
HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
/* iOrigin takes the same values as SetFilePointer's move method: FILE_BEGIN 0, FILE_CURRENT 1,
   FILE_END 2. */
LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin);
HFILE WINAPI _lclose(HFILE hFile);

/* File mappings */
#define FILE_MAP_COPY 0x0001
/* MapViewOfFile's dwDesiredAccess takes these bits. FILE_MAP_COPY gives a copy-on-write view whose
   changes never reach the file. */
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F
/* A hFile of INVALID_HANDLE_VALUE makes a mapping with no file behind it. A maximum size of 0 and
   0 takes the file's own size. Other callers reach a named mapping with OpenFileMappingA. */
HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
/* Takes the exact base address that MapViewOfFile returned, not an address inside the view. */
BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

/* Memory */
#define LMEM_FIXED 0x0000
/* A moveable block's handle is not a pointer: LocalLock yields the pointer, and every lock needs a
   matching LocalUnlock, or host::memory::LockedBlocks stays raised. */
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
/* With LMEM_MODIFY, LocalReAlloc changes only the block's flags and ignores the size. */
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
/* Equals MOVEABLE | NOCOMPACT | NODISCARD | ZEROINIT | DISCARDABLE (0x0002 | 0x0010 | 0x0020 |
   0x0040 | 0x0F00 = 0x0F72). LMEM_MODIFY (0x0080) lies outside it. */
#define LMEM_VALID_FLAGS 0x0F72
/* LPTR gives a fixed, zeroed block whose handle is usable as the pointer; LHND gives a zeroed
   moveable block that must be locked first. */
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
/* GMEM_LOWER and GMEM_NOT_BANKED are one bit (0x1000), and so are GMEM_SHARE and GMEM_DDESHARE
   (0x2000): two names for the same flag. */
#define GMEM_LOWER 0x1000
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_VALID_FLAGS 0x7F72
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
/* This flag makes HeapReAlloc fail rather than move the block. */
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010
/* host::memory::FailAllocationsAfter counts LocalAlloc, GlobalAlloc and HeapAlloc. A faulted call
   returns NULL with ERROR_NOT_ENOUGH_MEMORY, and each block made counts in
   host::memory::LiveBlocks until it is freed. */
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
/* A reallocation that grows a block counts as one allocation for the fault counter; the counted
   calls listed there do not include a shrink. */
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
LPVOID WINAPI LocalLock(HLOCAL hMem);
BOOL WINAPI LocalUnlock(HLOCAL hMem);
SIZE_T WINAPI LocalSize(HLOCAL hMem);
HLOCAL WINAPI LocalHandle(LPCVOID pMem);
/* Returns NULL on success and the handle itself on failure, the reverse of most calls. */
HLOCAL WINAPI LocalFree(HLOCAL hMem);
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;
/* dwTotalPhys and dwAvailPhys are the values host::memory::SetMemoryStatus set; every boot starts
   them again at 32 MiB with 20 MiB free. */
void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
HANDLE WINAPI GetProcessHeap(void);
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
/* These expand to the C library calls with the arguments reordered: FillMemory(d, n, f) becomes
   memset(d, f, n). MoveMemory copes with overlapping ranges; CopyMemory does not. */
#define ZeroMemory(d, n) memset((d), 0, (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))
#define FillMemory(d, n, f) memset((d), (f), (n))

/* Modules */
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
/* host::shell::InProcObject calls this only once DllCanUnloadNow answers S_OK, so a server's code
   stays mapped while its objects live. */
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);
/* The entry point gets fdwReason for process and thread attach and detach.
   DisableThreadLibraryCalls drops the thread calls, and ShutdownStation detaches every module. */
typedef BOOL(WINAPI *PDLLMAIN)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

/* Programs */
#define SW_HIDE 0
/* These are WinMain's nCmdShow values. SW_NORMAL and SW_SHOWNORMAL are both 1, and SW_MAXIMIZE and
   SW_SHOWMAXIMIZED are both 3. */
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
/* Starts the command line as a new hosted process, as host::StartProgram does; a return above 31
   means success. */
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
LPSTR WINAPI GetCommandLineA(void);
void WINAPI ExitProcess(UINT uExitCode);
/* The code goes to the handler set with host::SetFatalExitHandler. If the handler returns, the
   host ends the calling hosted thread, so nothing after this call runs on it. */
void WINAPI FatalExit(int ExitCode);
void WINAPI FatalAppExitA(UINT uAction, LPCSTR lpMessageText);
/* The shape of the program entry that host::StartProgram runs on its own thread. */
typedef int(WINAPI *PWINMAIN)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved, lpDesktop, lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow, cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess, hThread;
  DWORD dwProcessId, dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
/* Set in dwFlags to make the started program take wShowWindow as its show command. */
#define STARTF_USESHOWWINDOW 0x00000001
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
void WINAPI GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo);

/* Threads and waiting */
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
/* 0x103 is reported for a process or thread still running, so an exit code of 0x103 is
   indistinguishable from running. host::WaitForProgram also returns it on time-out. */
#define STILL_ACTIVE 0x00000103L
/* A thread created with this flag runs only after ResumeThread. */
#define CREATE_SUSPENDED 0x00000004
typedef DWORD(WINAPI *PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
void WINAPI ExitThread(DWORD dwExitCode);
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD WINAPI ResumeThread(HANDLE hThread);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
DWORD WINAPI GetCurrentThreadId(void);
DWORD WINAPI GetCurrentProcessId(void);
HANDLE WINAPI GetCurrentThread(void);
HANDLE WINAPI GetCurrentProcess(void);
/* Sleep and GetTickCount use the station clock that host::ClockNow reads. On the virtual clock,
   Sleep moves the clock forward instead of waiting in real time. */
void WINAPI Sleep(DWORD dwMilliseconds);
DWORD WINAPI GetTickCount(void);

/* Diagnostics and errors */
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
/* Each string is captured per station, in call order, and read back with host::DebugOutput. */
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
void WINAPI DebugBreak(void);

/* Version */
DWORD WINAPI GetVersion(void);
/* The caller sets dwOSVersionInfoSize to sizeof(OSVERSIONINFOA) before calling GetVersionExA. */
typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO, *POSVERSIONINFO, *LPOSVERSIONINFO;
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
#define GetVersionEx GetVersionExA

/* Strings */
int WINAPI lstrlenA(LPCSTR lpString);
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
/* Copies at most iMaxLength - 1 characters and always terminates: "hello" with iMaxLength 4 gives
   "hel". */
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
#define lstrlen lstrlenA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
/* Multiplies into a 64-bit intermediate, then divides and rounds: MulDiv(10, 96, 72) is 960 / 72 =
   13.33, giving 13. Returns -1 on a zero denominator or on overflow. */
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
/* wsprintfA is cdecl, like every variadic Win32 call. */
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
/* The va_list form, for wrappers that take their own variadic arguments. */
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

/* Profile files (system.ini, win.ini) */
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName);
/* A NULL lpKeyName deletes the whole section, and a NULL lpString deletes the key. */
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
/* Returns nDefault when the key is missing; the Profile forms below read and write win.ini. */
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize);
BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);

/* Time */
typedef struct _SYSTEMTIME {
  /* wMonth runs from 1 to 12, and wDayOfWeek counts from 0 for Sunday. */
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime);
BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime);

/* Atoms are not used; interlocked counters are (COM objects). */
LONG WINAPI InterlockedIncrement(LONG volatile *lpAddend);
/* Both return the new value, which a COM Release tests for zero before freeing the object;
   InterlockedExchange returns the previous value. */
LONG WINAPI InterlockedDecrement(LONG volatile *lpAddend);
LONG WINAPI InterlockedExchange(LONG volatile *Target, LONG Value);

/* MAKEINTRESOURCE and resource types live here as in Win32 */
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
/* Integer ids have zero high bits: MAKEINTRESOURCE(101) is the pointer value 0x65, and 0x65 >> 16
   is 0, so it counts as an id. A real string pointer has nonzero high bits. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

/* Resources of a module */
#ifndef RC_INVOKED
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
/* The Ex form takes the type before the name, the reverse of FindResourceA. */
HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
/* The pointer points into the loaded module and stays valid while the module stays loaded; nothing
   unlocks it. */
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);
#define FindResource FindResourceA
#define FindResourceEx FindResourceExA
#endif

/* Closes the C-linkage block opened by EXTERN_C_START. */
EXTERN_C_END

#endif
