/*
 * Test fixture that prepares a station for the accelerated driver: SetUp names the display driver
 * in system.ini, loads the recording 16-bit side and attaches hwpl32, and tests then call
 * StartAndSetUp before posting. Posts recorded by the control are read back as packet words or
 * their opcodes. TearDown undoes SetUp in reverse order.
 */
#include "hardware_fixture.h"

#include "message_text.h"

namespace cad_hw::testing {

void HardwareTest::SetUp() {
  StationTest::SetUp();
  SetDisplayDriver("ovx8.drv");
  control_ = hwpl16::LoadControl(&hwpl16_);
  ASSERT_NE(control_, nullptr);
  // Reset clears whatever an earlier test left in the recording side.
  control_->Reset();
  // The driver is linked against hwpl32 by name; loading it attaches it as
  // the host loading the driver would.
  hwpl32_ = LoadLibraryA("hwpl32.DLL");
  ASSERT_NE(hwpl32_, nullptr);
  ASSERT_NE(OpenCadResources(), nullptr);
}

void HardwareTest::TearDown() {
  // Hooks are cleared before release, so no test's flush hooks outlive it.
  CadSetFlushHooks(nullptr);
  CadHwRelease();
  CloseCadResources();
  if (hwpl32_) FreeLibrary(hwpl32_);
  // The control is reset while hwpl16_ is still loaded.
  if (control_) control_->Reset();
  if (hwpl16_) FreeLibrary(hwpl16_);
  StationTest::TearDown();
}

void HardwareTest::SetDisplayDriver(const std::string& name) {
  std::string ini = "[boot]\r\nshell=Explorer.exe\r\n";
  if (!name.empty()) ini += "display.drv=" + name + "\r\n";
  ini += "\r\n[drivers]\r\n";
  WriteStationFile("C:\\WINDOWS\\SYSTEM.INI", ini);
}

void HardwareTest::StartAndSetUp(BOOL wide) {
  ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
  ASSERT_TRUE(CadHwSetUp(wide));
  // Only calls made after set-up remain in the record.
  control_->ClearRecord();
}

std::vector<std::vector<WORD>> HardwareTest::PostedPackets() {
  std::vector<std::vector<WORD>> packets;
  for (const hwpl16::Post& post : control_->posts())
    for (const hwpl16::Packet& packet : post.packets) packets.push_back(packet.words);
  return packets;
}

std::vector<WORD> HardwareTest::PostedOpcodes() {
  std::vector<WORD> opcodes;
  for (const auto& packet : PostedPackets()) opcodes.push_back(packet[0]);
  return opcodes;
}

std::vector<WORD> Polyline32(DWORD context, const std::vector<LONG>& xy) {
  WORD n = static_cast<WORD>(xy.size() / 2);
  DWORD mask = 0;
  // A bit is set for each point after the first: n = 3 gives mask 0b110 = 6.
  for (WORD i = 1; i < n; ++i) mask |= 1u << i;
  std::vector<WORD> words = {CAD_OP_POLYLINE32, n, LOWORD(context), HIWORD(context), LOWORD(mask), HIWORD(mask)};
  for (LONG value : xy) {
    // Each coordinate becomes two words, low word first: -1 gives 0xFFFF, 0xFFFF.
    words.push_back(LOWORD(static_cast<DWORD>(value)));
    words.push_back(HIWORD(static_cast<DWORD>(value)));
  }
  return words;
}

}  // namespace cad_hw::testing
