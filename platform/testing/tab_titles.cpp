/*
 * Reads a tab control's titles in index order and clicks a tab by its title, pressing the screen
 * point at the centre of that tab's item rectangle.
 */
#include "host_testing/tab_titles.h"

#include <commctrl.h>
#include <host/user.h>

namespace host::testing {

std::vector<std::string> TabTitles(HWND tab) {
  std::vector<std::string> titles;
  for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
    // Each item gets a fresh 64-byte buffer, which holds 63 characters and the terminator.
    char text[64] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    TabCtrl_GetItem(tab, i, &item);
    titles.push_back(text);
  }
  return titles;
}

bool ClickTab(HWND tab, const std::string& title) {
  std::vector<std::string> titles = TabTitles(tab);
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    // With duplicate titles, the lowest index wins.
    if (titles[i] != title) continue;
    RECT item;
    TabCtrl_GetItemRect(tab, i, &item);
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tab, &centre);
    host::user::Click(centre.x, centre.y);
    return true;
  }
  return false;
}

}  // namespace host::testing
