// A station whose boot section names an accelerated display driver, with
// hwpl32.DLL attached (so the thunk to the recording 16-bit side is
// registered) and the 16-bit side's control at hand.
#pragma once

#include <host_testing/station_fixture.h>
#include <hwpl16_control.h>
#include <windows.h>

#include <string>
#include <vector>

#include "hardware_path.h"

namespace cad_hw::testing {

class HardwareTest : public host::testing::StationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes system.ini with this display driver in its boot section ("" leaves the key out).
  void SetDisplayDriver(const std::string& name);
  // Start-up and set-up as an open does; the record of calls is cleared after.
  void StartAndSetUp(BOOL wide = FALSE);
  // The words of every packet posted since the record was last cleared, post by post.
  std::vector<std::vector<WORD>> PostedPackets();
  std::vector<WORD> PostedOpcodes();

  hwpl16::Control* control_ = nullptr;

 private:
  HMODULE hwpl32_ = nullptr;
  HMODULE hwpl16_ = nullptr;
};

// A 32-bit polyline packet of the points (x, y pairs) with every segment drawn.
std::vector<WORD> Polyline32(DWORD context, const std::vector<LONG>& xy);

}  // namespace cad_hw::testing
