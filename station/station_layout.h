// The default station: what a fresh installation of the utilities has.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ovx {

// Boots a station in `root` (creating what is missing) and installs the
// utilities as a fresh installation has them. The station stays booted.
bool BootDefaultStation(const std::string& root);

// `adapter`: a preset name or an adapter file (host::adapter::UseConfig); empty keeps the station's adapter.
int InitStationCommand(const std::string& root, const std::string& adapter = "");
int TourCommand(const std::string& outDir);
// `ovx run`: boots the default station (a temporary one, or `root`), starts `commandLine` as WinExec does and
// lets it run until it ends or `seconds` pass; then saves the screen to `screenshot` and what the monitor shows
// to `monitorScreenshot` (each when given) and, with `printDesktop`, prints the desktop icons and the visible
// windows' placements (PrintDesktop).
int RunCommand(const std::string& root, const std::string& commandLine, int seconds, const std::string& screenshot,
               const std::string& monitorScreenshot = "", bool printDesktop = false);

// Boots the default station of a command in `root`, or in a new temporary folder (written to `root`) when
// it is empty. On failure it says so and leaves no station booted.
bool BootCommandStation(std::string& root, const std::string& command);

// What `ovx cad`'s code (cad_command.cpp, over the CAD host) lends the tour and the scenarios; ovx's main sets
// it. Unset, the tour leaves its CAD page out and the `cad-` verbs fail saying the CAD host is not built.
struct CadHooks {
  // The tour's CAD page in the booted station: a drawing and its screenshot cad.png in `folder`.
  int (*tourPage)(const std::string& folder, std::FILE* out) = nullptr;
  // A scenario's `cad-` line (the verb and its words); empty when it passed, else why it failed.
  std::string (*scriptLine)(const std::string& verb, const std::vector<std::string>& args, std::FILE* out) = nullptr;
};
void SetCadHooks(const CadHooks& hooks);
const CadHooks& GetCadHooks();

// Prints a registry key with its values and subkeys, indented by `depth` steps.
void PrintRegistryKey(HKEY parent, const std::string& path, int depth, std::FILE* out = stdout);

}  // namespace ovx
