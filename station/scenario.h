// Scenarios: what a person does with the station, written as a text file of one action per line and run on
// the real clock against the programs of a booted station (`ovx script`). The grammar is in
// docs/scenarios.md.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ovx::scenario {

// One line to run, checked when the file was read.
struct Line {
  int number = 0;
  std::string text;  // as written, without the line end
  std::string verb;
  std::vector<std::string> args;  // words and quoted texts, unescaped
  std::string commandLine;        // start: the rest of the line as written
  int id = -1;                    // click, expect-text, print-text: the control id (-1: click by caption);
                                  // sysmenu, click-tool and menu: the command; tray-click: the icon
  DWORD milliseconds = 0;         // wait, wait-window, wait-gone
  std::vector<UINT> keys;         // key: the modifiers held, then the key
  int button = 0;                 // answer: IDOK, IDCANCEL ...; tray-click: 0 left, 1 right
  HKEY root = nullptr;            // print-registry
  std::string path;               // print-registry: the key below the root
  std::vector<int> points;        // drag: X1 Y1 X2 Y2
  std::string title;              // drag (client coordinates of this window), sysmenu, click-tool, print-window
};

struct Failure {
  std::string file;
  int number = 0;
  std::string text;
  std::string why;
  // "FILE:LINE: TEXT" and, on the next line, why it failed.
  std::string Describe() const;
};

struct Parsed {
  std::vector<Line> lines;  // without comments and blank lines
  std::optional<Failure> failure;  // the first line that is not understood
};
Parsed Parse(const std::string& file, const std::string& source);

struct Options {
  std::string file;    // named in failures
  std::string outDir;  // where relative screenshot names go; empty: the current folder
  std::FILE* out = stdout;
};
// Runs the lines in order on the booted station, each echoed as "> TEXT"; stops at the first that fails.
std::optional<Failure> Run(const std::vector<Line>& lines, const Options& options);

// `ovx script`: reads and checks the file, boots the default station (a temporary one, or `station`) with the
// adapter preset or file when given, runs the scenario and shuts the station down. 0 when every line passed.
int ScriptCommand(const std::string& file, const std::string& station, const std::string& adapter,
                  const std::string& outDir);

}  // namespace ovx::scenario
