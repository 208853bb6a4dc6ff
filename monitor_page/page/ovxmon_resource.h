// OVXMON's own resources (ovxmon.rc). The page and its other dialogs live in the resource module M_MON.DLL.
#pragma once

// The full-screen test pattern's template: no controls and no caption.
#define IDD_TEST_PATTERN 101
