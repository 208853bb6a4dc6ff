// ovx: the station command. `ovx station init DIR [--adapter NAME|FILE]` lays
// out a station; `ovx tour [--out DIR]` boots one and shows what it holds;
// `ovx script FILE` runs a scenario in one as a person would;
// `ovx inspect` and `ovx mode-file` are the database maintainer's tools.
#include "cad_command.h"
#include "cad_list_command.h"
#include "database_commands.h"
#include "scenario.h"
#include "station_layout.h"

#include <host/station.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Prints to stderr and returns 2, the exit code for every malformed command line in this file.
int Usage() {
  std::fputs(
      "usage:\n"
      "  ovx station init DIR [--adapter NAME|FILE]\n"
      "                           lay out a default station in DIR, with an adapter preset\n"
      "                           (default, panning, zoomed, two-boards, pnp-monitor, exact-version,\n"
      "                           old-driver, fixed-monitor, wide-monitor) or an adapter file; kept as\n"
      "                           DIR/adapter.ini\n"
      "  ovx tour [--out DIR]     boot a station (a temporary one, or DIR) and show it\n"
      "  ovx run [--station DIR] [--seconds N] [--screenshot FILE] [--monitor-screenshot FILE]\n"
      "          [--print-desktop] COMMAND LINE...\n"
      "                           boot a station and run a program in it as WinExec does (\"control.exe\n"
      "                           desk.cpl\" opens the Display control panel) for N seconds (5), then save\n"
      "                           the screen, what the monitor shows of it, and print the desktop icons\n"
      "                           and the windows' placements\n"
      "  ovx script FILE [--station DIR] [--adapter NAME|FILE] [--out DIR]\n"
      "                           boot a station (a temporary one, or DIR) and run the scenario in FILE line by\n"
      "                           line (docs/scenarios.md); screenshots go to --out DIR; stops at the first\n"
      "                           line that fails, naming it\n"
      "  ovx cad-list [--station DIR] [--vectors N] [--screenshot FILE]\n"
      "                           boot a station, start the CAD driver's acceleration path, enter a generated\n"
      "                           floor plan of about N vectors (20000) into a display list, replay it through\n"
      "                           hwpl32 into the cleared screen and save the screen\n"
      "  ovx inspect [--json] FILE | --write-cache OVX.MON OVX.BIN\n"
      "                           show a monitor database or mode file; write a database cache\n"
      "  ovx mode-file DATABASE MANUFACTURER MODEL OVX.INF\n"
      "                           write the mode file the Monitor page writes for a model\n"
      "  ovx cad DRAWING.dxf [--viewports N] [--zoom FACTOR] [--spyglass] [--screenshot FILE] [--station DIR]\n"
      "          [--driver MODULE]\n"
      "                           run the CAD host with the display-list driver (or MODULE) on a drawing:\n"
      "                           regenerate it, redraw it from the display lists and save the screen\n",
      stderr);
  return 2;
}

int Run(int argc, char** argv) {
  std::string station, screenshot, monitorScreenshot, commandLine;
  int seconds = 5;
  int i = 0;
  bool printDesktop = false;
  // Options are the leading words that start with "--", and the first other word ends them. So
  // "ovx run --seconds 3 notepad.exe a.txt" gives 3 seconds and the command line "notepad.exe
  // a.txt".
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    // The one option that takes no value, so it is handled before the check that a value follows.
    if (!std::strcmp(argv[i], "--print-desktop")) {
      printDesktop = true;
      continue;
    }
    // Every other option needs a following word; an option in the last position is a usage error.
    if (i + 1 >= argc) return Usage();
    if (!std::strcmp(argv[i], "--station"))
      station = argv[++i];
    else if (!std::strcmp(argv[i], "--screenshot"))
      screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--monitor-screenshot"))
      monitorScreenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atoi(argv[++i]);
    else
      return Usage();
  }
  // The words after the options are the command line, as a person types it to Windows' Run box.
  for (; i < argc; ++i) commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
  // atoi gives 0 for a non-number, so "--seconds x" runs for 0 seconds; only 0 to 3600 is
  // accepted.
  if (commandLine.empty() || seconds < 0 || seconds > 3600) return Usage();
  return ovx::RunCommand(station, commandLine, seconds, screenshot, monitorScreenshot, printDesktop);
}

int Script(int argc, char** argv) {
  std::string file, station, adapter, out;
  for (int i = 0; i < argc; ++i) {
    // Options and the file name may come in any order, and only one non-option word is allowed.
    bool option = argv[i][0] == '-' && argv[i][1] == '-';
    // An option in the last position has no value and fails, whatever its name.
    if (option && i + 1 >= argc) return Usage();
    if (!std::strcmp(argv[i], "--station"))
      station = argv[++i];
    else if (!std::strcmp(argv[i], "--adapter"))
      adapter = argv[++i];
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[++i];
    else if (option || !file.empty())
      return Usage();
    else
      file = argv[i];
  }
  if (file.empty()) return Usage();
  return ovx::scenario::ScriptCommand(file, station, adapter, out);
}

int CadList(int argc, char** argv) {
  std::string station, screenshot;
  long vectors = 20000;
  for (int i = 0; i < argc; ++i) {
    // Every cad-list argument is an option with a value, so any word in the last position fails,
    // even a lone one.
    if (i + 1 >= argc) return Usage();
    if (!std::strcmp(argv[i], "--station"))
      station = argv[++i];
    else if (!std::strcmp(argv[i], "--screenshot"))
      screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--vectors"))
      vectors = std::atol(argv[++i]);
    else
      return Usage();
  }
  // atol gives 0 for a non-number; the vector count must be from 0 to ten million.
  if (vectors < 0 || vectors > 10000000) return Usage();
  return ovx::CadListCommand(station, vectors, screenshot);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before any argument is looked at, so it runs for every subcommand, a usage error
  // included.
  ovx::InstallCadHooks();
  // DIR is argv[3]; after it only "--adapter" with a value may follow, and any other word is a
  // usage error.
  if (argc >= 4 && !std::strcmp(argv[1], "station") && !std::strcmp(argv[2], "init")) {
    std::string adapter;
    for (int i = 4; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--adapter") && i + 1 < argc)
        adapter = argv[++i];
      else
        return Usage();
    }
    return ovx::InitStationCommand(argv[3], adapter);
  }
  // tour accepts only "--out DIR", repeated or not; the last one wins.
  if (argc >= 2 && !std::strcmp(argv[1], "tour")) {
    std::string out;
    for (int i = 2; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
        out = argv[++i];
      else
        return Usage();
    }
    return ovx::TourCommand(out);
  }
  // Each handler gets only the words after the subcommand name.
  if (argc >= 2 && !std::strcmp(argv[1], "run")) return Run(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "script")) return Script(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "cad-list")) return CadList(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "inspect")) return ovx::InspectCommand(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "cad")) return ovx::CadCommand(argc - 2, argv + 2);
  if (argc >= 2 && !std::strcmp(argv[1], "mode-file")) return ovx::ModeFileCommand(argc - 2, argv + 2);
  // A missing or unknown subcommand prints the usage.
  return Usage();
}
