// What the server and the page share: the feature library binding with its debugger texts, and the resource
// module's strings.
#include <windows.h>

#include "ovxmon.h"

const CLSID CLSID_OvxMonitorPage = {0x6A47A581, 0x28AC, 0x11CF, {0xB0, 0x9F, 0x00, 0x20, 0xAF, 0xE6, 0x64, 0x57}};

// Static storage starts these at zero. g_dwPerModeDepth stays 0 until DriverQualifies sees the
// driver's flag.
LONG g_cLiveObjects;
HINSTANCE g_hModule;
HMODULE g_hResourceModule;
features::FeatureLibrary g_featureLibrary;
DWORD g_dwPerModeDepth;

namespace {

// Links a library entry point to the debugger text shown when that entry point is missing.
struct ENTRY_MESSAGE {
  features::Entry entry;
  LPCSTR message;
};

// The page's binding order, each with what the debugger is told when it is missing.
const ENTRY_MESSAGE kMissingMessages[] = {
    {features::Entry::SetFeatureStatus, "SetFeatureStatus not found -- page not added!\n\r"},
    {features::Entry::GetFeatureStatus, "GetFeatureStatus not found -- page not added!\n\r"},
    {features::Entry::CenterWindow, "CenterWindow not found -- page not added!\n\r"},
    {features::Entry::SetHotKey, "SetHotKey not found -- page not added!\n\r"},
    {features::Entry::EnableNotifyChange, "OVXEnableNotifyChange not found -- page not added!\n\r"},
    {features::Entry::DisableNotifyChange, "OVXDisableNotifyChange not found -- page not added!\n\r"},
    {features::Entry::NotifyChange, "NotifyChange not found -- page not added!\n\r"},
    {features::Entry::SetZoomFactor, "SetZoomFactor not found -- page not added!\n\r"},
    {features::Entry::SuspendFeatures, "SuspendFeatures not found -- page not added!\n\r"},
    {features::Entry::ResumeFeatures, "ResumeFeatures not found -- page not added!\n\r"},
    {features::Entry::TestPattern, "TestPattern not found -- page not added!\n\r"},
};

}  // namespace

BOOL BindMonitorFeatures(features::FeatureLibrary* library) {
  features::BindResult result = features::BindFeatureLibrary(features::Client::MonitorPage, *library);
  // Only the EntryMissing status writes a text. Other failures, or a missing entry point that is
  // not in the table, return FALSE without any output.
  if (result.status == features::BindStatus::Bound) return TRUE;
  if (result.status == features::BindStatus::EntryMissing)
    for (const ENTRY_MESSAGE& missing : kMissingMessages)
      if (missing.entry == result.missing) OutputDebugStringA(missing.message);
  return FALSE;
}

LPSTR LoadModuleString(UINT id, LPSTR buffer, int size) {
  // A non-positive size leaves the buffer unwritten. Otherwise it starts empty, so a missing
  // module or string gives "". LoadStringA cuts the text to size - 1 characters.
  if (size <= 0) return buffer;
  buffer[0] = '\0';
  if (g_hResourceModule) LoadStringA(g_hResourceModule, id, buffer, size);
  return buffer;
}
