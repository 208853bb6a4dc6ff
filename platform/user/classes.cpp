// Window classes: per hosted process, looked up without regard to case;
// the host's own classes (the desktop) are visible to every process.
#include "kernel/station_state.h"
#include "user/user_internal.h"

#include <algorithm>
#include <cctype>

namespace host::user {
namespace {

DWORD CurrentProcessId() { return kernel::CurrentProcess().id; }

bool IsAtom(LPCSTR name) { return IS_INTRESOURCE(name); }

// An atom name (IS_INTRESOURCE) is compared with the class atom through its low word; a string
// name is compared with SameText, ignoring case.
bool Matches(const WindowClass& cls, LPCSTR name) {
  if (IsAtom(name)) return cls.atom == LOWORD(reinterpret_cast<ULONG_PTR>(name));
  return SameText(cls.name, name);
}

// Returns only the caller's classes registered with exactly this instance, and never host (system)
// classes. Every caller shown here holds UserLock first.
std::shared_ptr<WindowClass> FindOwnClass(LPCSTR name, HINSTANCE instance) {
  for (auto& cls : WindowManager().classes)
    if (!cls->system && cls->processId == CurrentProcessId() && cls->instance == instance && Matches(*cls, name))
      return cls;
  return nullptr;
}

// Shared by RegisterClassA and RegisterClassExA. It validates, rejects a duplicate, then appends a
// new class and returns its atom, or returns 0 with the last error set.
ATOM AddClass(const WNDCLASSEXA& wc) {
  // A null or empty name is rejected, and so is any extra byte count outside 0..40000.
  if (!wc.lpszClassName || (!IsAtom(wc.lpszClassName) && !*wc.lpszClassName) || wc.cbClsExtra < 0 ||
      wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IsAtom(wc.lpszClassName)) {  // only existing atoms name classes; we keep no atom table
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lock is held from the duplicate check through the push_back, so no other locked
  // registration can come in between.
  Lock lock(UserLock());
  // Only the same process, instance and name (in any case) counts as a clash. The same name under
  // another instance, or a host class of that name, is allowed.
  if (FindOwnClass(wc.lpszClassName, wc.hInstance)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  // Each registration takes the next value of the shared counter, which the control classes also
  // draw from.
  cls->atom = WindowManager().nextAtom++;
  cls->name = wc.lpszClassName;
  cls->style = wc.style;
  cls->proc = wc.lpfnWndProc;
  cls->clsExtra = wc.cbClsExtra;
  cls->wndExtra = wc.cbWndExtra;
  cls->instance = wc.hInstance;
  cls->icon = wc.hIcon;
  cls->iconSmall = wc.hIconSm;
  cls->cursor = wc.hCursor;
  cls->background = wc.hbrBackground;
  // A string menu name is copied into menuNameText; an ordinal or null is kept as the pointer
  // value in menuName.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    cls->menuNameText = wc.lpszMenuName;
  } else {
    cls->menuName = wc.lpszMenuName;
  }
  // Class extra bytes start zeroed and are sized to cbClsExtra; GetClassLongA and SetClassLongA
  // index into them.
  cls->extra.assign(wc.cbClsExtra, 0);
  cls->processId = CurrentProcessId();
  WindowManager().classes.push_back(cls);
  return cls->atom;
}

// Reads four bytes at offset as a little-endian LONG: bytes 78 56 34 12 give 0x12345678. Checking
// the range is the caller's job, as GetClassLongA does.
LONG ReadExtra(const std::vector<BYTE>& bytes, int offset) {
  LONG value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
  return value;
}

// Stores value as four little-endian bytes, the inverse of ReadExtra: 0x12345678 becomes 78 56 34
// 12.
void WriteExtra(std::vector<BYTE>& bytes, int offset, LONG value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
}

}  // namespace

// Each char is passed through unsigned char before toupper, so bytes above 127 are valid
// arguments.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A host class is found only after the caller's own classes with this instance and the caller's
// CS_GLOBALCLASS classes. This lets a program shadow a host class such as Button with its own. A
// null name finds nothing.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  Lock lock(UserLock());
  if (auto own = FindOwnClass(name, instance)) return own;
  // Then the process's global classes, the host's classes, and last any class
  // of the process by that name: Windows 95 is lenient about the instance.
  for (auto& cls : WindowManager().classes)
    if (!cls->system && cls->processId == CurrentProcessId() && (cls->style & CS_GLOBALCLASS) && Matches(*cls, name))
      return cls;
  for (auto& cls : WindowManager().classes)
    if (cls->system && Matches(*cls, name)) return cls;
  for (auto& cls : WindowManager().classes)
    if (!cls->system && cls->processId == CurrentProcessId() && Matches(*cls, name)) return cls;
  return nullptr;
}

void RegisterSystemClasses() {
  auto desktop = std::make_shared<WindowClass>();
  // The atom equals the number in the name, so the desktop class matches either atom 32769 or the
  // string "#32769".
  desktop->atom = 32769;
  desktop->name = "#32769";
  desktop->proc = DefWindowProcA;
  // This is the usual system-colour-index-plus-one encoding of a class brush.
  desktop->background = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
  // Marked system, so FindOwnClass skips it and UnregisterClassA cannot remove it.
  desktop->system = true;
  WindowManager().classes.push_back(desktop);
}

// Window extra bytes use the same little-endian layout as class extra bytes.
LONG ReadWindowExtra(const std::vector<BYTE>& bytes, int offset) { return ReadExtra(bytes, offset); }
void WriteWindowExtra(std::vector<BYTE>& bytes, int offset, LONG value) { WriteExtra(bytes, offset, value); }

}  // namespace host::user

using namespace host::user;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // hIconSm stays null because ex is zero-initialised.
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = lpWndClass->style;
  ex.lpfnWndProc = lpWndClass->lpfnWndProc;
  ex.cbClsExtra = lpWndClass->cbClsExtra;
  ex.cbWndExtra = lpWndClass->cbWndExtra;
  ex.hInstance = lpWndClass->hInstance;
  ex.hIcon = lpWndClass->hIcon;
  ex.hCursor = lpWndClass->hCursor;
  ex.hbrBackground = lpWndClass->hbrBackground;
  ex.lpszMenuName = lpWndClass->lpszMenuName;
  ex.lpszClassName = lpWndClass->lpszClassName;
  return AddClass(ex);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass) {
  // cbSize must be exactly sizeof(WNDCLASSEXA); any other value fails with
  // ERROR_INVALID_PARAMETER.
  if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddClass(*lpWndClass);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  Lock lock(UserLock());
  // Only the caller's own class with this exact instance can be removed; none of FindClass's more
  // lenient lookups apply here.
  auto cls = FindOwnClass(lpClassName, hInstance);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A window of the class that is not yet marked destroyed blocks removal; destroyed windows do
  // not.
  for (auto& [hwnd, window] : WindowManager().windows)
    if (window->cls == cls && !window->destroyed) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  // cls was taken from this list under the same lock, so find does not return end.
  WindowManager().classes.erase(std::find(WindowManager().classes.begin(), WindowManager().classes.end(), cls));
  return TRUE;
}

// Uses FindClass's full lookup order. The class name pointer, and a string menu name pointer,
// point into the WindowClass's own strings.
BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx) {
  Lock lock(UserLock());
  auto cls = FindClass(lpszClass, hInstance);
  if (!cls || !lpwcx) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  lpwcx->cbSize = sizeof(WNDCLASSEXA);
  lpwcx->style = cls->style;
  lpwcx->lpfnWndProc = cls->proc;
  lpwcx->cbClsExtra = cls->clsExtra;
  lpwcx->cbWndExtra = cls->wndExtra;
  lpwcx->hInstance = cls->instance;
  lpwcx->hIcon = cls->icon;
  lpwcx->hCursor = cls->cursor;
  lpwcx->hbrBackground = cls->background;
  lpwcx->lpszMenuName = cls->menuNameText.empty() ? cls->menuName : cls->menuNameText.c_str();
  lpwcx->lpszClassName = cls->name.c_str();
  lpwcx->hIconSm = cls->iconSmall;
  // The class atom is returned as the BOOL result.
  return cls->atom;
}

BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass) {
  WNDCLASSEXA ex{};
  // Goes through GetClassInfoExA, then leaves out cbSize and hIconSm, which WNDCLASSA lacks.
  if (!lpWndClass || !GetClassInfoExA(hInstance, lpClassName, &ex)) return FALSE;
  lpWndClass->style = ex.style;
  lpWndClass->lpfnWndProc = ex.lpfnWndProc;
  lpWndClass->cbClsExtra = ex.cbClsExtra;
  lpWndClass->cbWndExtra = ex.cbWndExtra;
  lpWndClass->hInstance = ex.hInstance;
  lpWndClass->hIcon = ex.hIcon;
  lpWndClass->hCursor = ex.hCursor;
  lpWndClass->hbrBackground = ex.hbrBackground;
  lpWndClass->lpszMenuName = ex.lpszMenuName;
  lpWndClass->lpszClassName = ex.lpszClassName;
  return TRUE;
}

// A non-negative index reads four bytes of class extra data; a negative one selects a named field.
// An unknown or out-of-range index returns 0 with ERROR_INVALID_INDEX.
DWORD WINAPI GetClassLongA(HWND hWnd, int nIndex) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  auto& cls = *window->cls;
  if (nIndex >= 0) {
    // With cbClsExtra 8, offsets 0 through 4 are accepted; offset 5 would need bytes 5..8 and is
    // refused.
    if (nIndex + 4 > cls.clsExtra) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return ReadExtra(cls.extra, nIndex);
  }
  switch (nIndex) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<DWORD>(cls.background);
    case GCL_HCURSOR: return reinterpret_cast<DWORD>(cls.cursor);
    case GCL_HICON: return reinterpret_cast<DWORD>(cls.icon);
    case GCL_HICONSM: return reinterpret_cast<DWORD>(cls.iconSmall);
    case GCL_HMODULE: return reinterpret_cast<DWORD>(cls.instance);
    case GCL_CBWNDEXTRA: return cls.wndExtra;
    case GCL_CBCLSEXTRA: return cls.clsExtra;
    case GCL_WNDPROC: return reinterpret_cast<DWORD>(cls.proc);
    case GCL_STYLE: return cls.style;
    case GCW_ATOM: return cls.atom;
    case GCL_MENUNAME:
      return reinterpret_cast<DWORD>(cls.menuNameText.empty() ? cls.menuName : cls.menuNameText.c_str());
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Changes act on the class: every window of it, present and future, sees them.
DWORD WINAPI SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  auto& cls = *window->cls;
  // The previous value is read before anything changes, and a successful call returns it.
  DWORD old = GetClassLongA(hWnd, nIndex);
  if (nIndex >= 0) {
    // For a bad offset, the GetClassLongA call above has already set ERROR_INVALID_INDEX.
    if (nIndex + 4 > cls.clsExtra) return 0;
    WriteExtra(cls.extra, nIndex, dwNewLong);
    return old;
  }
  switch (nIndex) {
    case GCL_HBRBACKGROUND: cls.background = reinterpret_cast<HBRUSH>(dwNewLong); break;
    case GCL_HCURSOR: cls.cursor = reinterpret_cast<HCURSOR>(dwNewLong); break;
    case GCL_HICON: cls.icon = reinterpret_cast<HICON>(dwNewLong); break;
    case GCL_HICONSM: cls.iconSmall = reinterpret_cast<HICON>(dwNewLong); break;
    case GCL_HMODULE: cls.instance = reinterpret_cast<HINSTANCE>(dwNewLong); break;
    case GCL_WNDPROC: cls.proc = reinterpret_cast<WNDPROC>(dwNewLong); break;
    case GCL_STYLE: cls.style = dwNewLong; break;
    case GCL_CBWNDEXTRA: cls.wndExtra = dwNewLong; break;
    // GCL_CBCLSEXTRA, GCW_ATOM and GCL_MENUNAME can be read but land here when set.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpClassName || nMaxCount <= 0) return 0;
  // lstrcpynA keeps at most nMaxCount - 1 characters plus the terminator, so the return is the
  // copied length, not the full name's length.
  lstrcpynA(lpClassName, window->cls->name.c_str(), nMaxCount);
  return lstrlenA(lpClassName);
}

}  // extern "C"
