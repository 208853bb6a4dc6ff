// Reading a tab control the way a test looks at a property sheet.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host::testing {

// Every tab's title in order (TCM_GETITEMA, at most 63 characters each).
std::vector<std::string> TabTitles(HWND tab);
// Clicks the middle of the tab with that title, as a person does; false when there is none.
bool ClickTab(HWND tab, const std::string& title);

}  // namespace host::testing
