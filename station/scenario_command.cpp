// `ovx script FILE`: a scenario run against a default station.
#include "scenario.h"
#include "station_layout.h"

#include <host/adapter.h>
#include <host/station.h>
#include <host/user.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ovx::scenario {

int ScriptCommand(const std::string& file, const std::string& station, const std::string& adapter,
                  const std::string& outDir) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ovx: cannot read %s\n", file.c_str());
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  // Every line is checked before the station boots.
  Parsed parsed = Parse(file, source.str());
  if (parsed.failure) {
    std::fprintf(stderr, "%s\n", parsed.failure->Describe().c_str());
    return 1;
  }
  std::string root = station;
  bool temporary = root.empty();
  if (!BootCommandStation(root, "script")) return 1;
  std::string why;
  if (!adapter.empty() && !host::adapter::UseConfig(adapter, &why)) {
    std::fprintf(stderr, "ovx: adapter: %s\n", why.c_str());
    host::ShutdownStation();
    if (temporary) fs::remove_all(root);
    return 1;
  }
  std::printf("station %s\n", root.c_str());
  // A message box waits for the scenario's `answer`, as it waits for a person.
  host::user::HoldMessageBoxes(true);
  auto failure = Run(parsed.lines, Options{file, outDir, stdout});
  std::fflush(stdout);
  host::ShutdownStation();  // ends what still runs, as switching the machine off would
  host::user::HoldMessageBoxes(false);
  if (temporary) fs::remove_all(root);
  if (failure) {
    std::fprintf(stderr, "%s\n", failure->Describe().c_str());
    return 1;
  }
  std::printf("%s: every line passed\n", file.c_str());
  return 0;
}

}  // namespace ovx::scenario
