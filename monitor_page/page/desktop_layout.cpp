// The desktop layout keeper. The icon positions go into the named block "DeskIconPosMapFile": the desktop list
// view belongs to the shell's process and writes each LVM_GETITEMPOSITION answer through the pointer it is
// given, so the pointer must lie in memory the shell's process sees too.
//
// Saving without icons (no desktop list view, or a desktop with no icons) still keeps the windows and the
// sheet, and restoring then puts those back and frees the window list without an icon block: a mode test
// on such a desktop still gets its windows back, and the next save is not refused by a list left behind.
#include <windows.h>

#include <commctrl.h>

#include "desktop_layout.h"

static const char g_szIconBlockName[] = "DeskIconPosMapFile";
static const LONG g_cbIconPosition = 8;  // one POINT: 32-bit x, 32-bit y
static const LONG g_cMaxIcons = 0x0FFFFFFF / 8;

// What the save keeps besides the caller's two slots.
static BOOL g_fSaved = FALSE;
static HANDLE g_hIconBlock = NULL;
static LPVOID g_pIconView = NULL;
static LONG g_cIcons = 0;
static BOOL g_fSheetSaved = FALSE;
static RECT g_rcSheet;

typedef struct tagWINDOW_LIST_BUILDER {
    SAVED_WINDOW **ppHead;
    SAVED_WINDOW *pTail;
} WINDOW_LIST_BUILDER;

static HWND FindDesktopListView(void)
{
    HWND hwndProgman = FindWindowA("Progman", "Program Manager");
    HWND hwndView = hwndProgman ? GetWindow(hwndProgman, GW_CHILD) : NULL;
    return hwndView ? GetWindow(hwndView, GW_CHILD) : NULL;
}

// Maps the block for `cIcons` positions. The view asks for exactly that many bytes, so an existing block
// that is smaller fails to map instead of being written past its end.
static BOOL OpenIconBlock(LONG cIcons)
{
    DWORD cb = (DWORD)cIcons * g_cbIconPosition;
    HANDLE hBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, cb, g_szIconBlockName);
    if (!hBlock) {
        OutputDebugStringA("OVXMON: the desktop icon block cannot be made\n\r");
        return FALSE;
    }
    LPVOID pView = MapViewOfFile(hBlock, FILE_MAP_WRITE, 0, 0, cb);
    if (!pView) {
        OutputDebugStringA("OVXMON: the desktop icon block cannot be mapped\n\r");
        CloseHandle(hBlock);
        return FALSE;
    }
    g_hIconBlock = hBlock;
    g_pIconView = pView;
    g_cIcons = cIcons;
    return TRUE;
}

static void CloseIconBlock(void)
{
    if (g_pIconView) UnmapViewOfFile(g_pIconView);
    if (g_hIconBlock) CloseHandle(g_hIconBlock);
    g_pIconView = NULL;
    g_hIconBlock = NULL;
    g_cIcons = 0;
}

// The list view writes each position straight into the shared block.
static BOOL SaveIconPositions(HWND hwndList)
{
    LRESULT cIcons = SendMessageA(hwndList, LVM_GETITEMCOUNT, 0, 0);
    if (cIcons <= 0) return TRUE;  // nothing to keep
    if (cIcons > g_cMaxIcons || !OpenIconBlock((LONG)cIcons)) return FALSE;
    POINT *pPositions = (POINT *)g_pIconView;
    for (LONG i = 0; i < g_cIcons; i++)
        SendMessageA(hwndList, LVM_GETITEMPOSITION, (WPARAM)i, (LPARAM)&pPositions[i]);
    return TRUE;
}

static void RestoreIconPositions(void)
{
    HWND hwndList = FindDesktopListView();
    if (!hwndList) return;
    const POINT *pPositions = (const POINT *)g_pIconView;
    for (LONG i = 0; i < g_cIcons; i++)
        SendMessageA(hwndList, LVM_SETITEMPOSITION, (WPARAM)i, MAKELPARAM(pPositions[i].x, pPositions[i].y));
}

static BOOL CALLBACK AddVisibleTopLevelWindow(HWND hwnd, LPARAM lParam)
{
    WINDOW_LIST_BUILDER *pBuilder = (WINDOW_LIST_BUILDER *)lParam;
    HWND hwndParent = GetParent(hwnd);
    if ((hwndParent && hwndParent != GetDesktopWindow()) || !IsWindowVisible(hwnd)) return TRUE;
    SAVED_WINDOW *pNode = (SAVED_WINDOW *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SAVED_WINDOW));
    if (!pNode) return FALSE;
    pNode->hwnd = hwnd;
    pNode->placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(hwnd, &pNode->placement);
    pNode->prev = pBuilder->pTail;
    if (pBuilder->pTail)
        pBuilder->pTail->next = pNode;
    else
        *pBuilder->ppHead = pNode;
    pBuilder->pTail = pNode;
    return TRUE;
}

static void RestoreWindows(SAVED_WINDOW **ppWindowList)
{
    SAVED_WINDOW *pNode = *ppWindowList;
    while (pNode) {
        SAVED_WINDOW *pNext = pNode->next;
        if (IsWindow(pNode->hwnd)) SetWindowPlacement(pNode->hwnd, &pNode->placement);
        HeapFree(GetProcessHeap(), 0, pNode);
        pNode = pNext;
    }
    *ppWindowList = NULL;
}

BOOL SaveDesktopLayout(SAVED_WINDOW **ppWindowList, LPVOID *ppIconBlock, HWND hwndPage)
{
    if (!ppWindowList || !ppIconBlock || *ppWindowList || *ppIconBlock || g_fSaved) return FALSE;

    HWND hwndList = FindDesktopListView();
    if (hwndList && !SaveIconPositions(hwndList)) return FALSE;
    *ppIconBlock = g_pIconView;

    HWND hwndSheet = hwndPage ? GetParent(hwndPage) : NULL;
    g_fSheetSaved = hwndSheet && GetWindowRect(hwndSheet, &g_rcSheet);

    WINDOW_LIST_BUILDER builder = {ppWindowList, NULL};
    EnumWindows(AddVisibleTopLevelWindow, (LPARAM)&builder);
    g_fSaved = TRUE;
    return TRUE;
}

BOOL RestoreDesktopLayout(SAVED_WINDOW **ppWindowList, LPVOID *ppIconBlock, HWND hwndPage)
{
    if (!ppWindowList || !ppIconBlock || !g_fSaved || *ppIconBlock != g_pIconView) return FALSE;

    if (g_pIconView) RestoreIconPositions();
    CloseIconBlock();
    RestoreWindows(ppWindowList);

    HWND hwndSheet = hwndPage ? GetParent(hwndPage) : NULL;
    if (g_fSheetSaved && hwndSheet)
        SetWindowPos(hwndSheet, NULL, g_rcSheet.left, g_rcSheet.top, g_rcSheet.right - g_rcSheet.left,
                     g_rcSheet.bottom - g_rcSheet.top, SWP_FRAMECHANGED | SWP_NOZORDER);

    *ppIconBlock = NULL;
    g_fSaved = FALSE;
    g_fSheetSaved = FALSE;
    return TRUE;
}
