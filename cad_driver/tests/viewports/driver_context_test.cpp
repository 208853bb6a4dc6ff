// The driver context at creation, the special-colour table and the device record's little-endian fields.
#include "driver_context.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverContext, CreatedZeroedWithItsTableAndStores) {
  CadDriverContext* context = CadCreateDriverContext();
  ASSERT_NE(context, nullptr);
  // The table pointer starts out pointing at the context's own array.
  EXPECT_EQ(context->specialColourTable, context->specialColours);
  EXPECT_EQ(context->device, nullptr);
  EXPECT_EQ(context->drawPen, nullptr);
  // Creation gives every clip store a buffer of the first capacity, marked stale; releasing the
  // context frees each buffer.
  for (const CadClipStore& store : CadState()->stores) {
    EXPECT_NE(store.rects, nullptr);
    EXPECT_EQ(store.capacity, static_cast<DWORD>(CAD_CLIP_STORE_FIRST_CAPACITY));
    EXPECT_TRUE(store.stale);
  }
  CadReleaseDriverContext(context);
  for (const CadClipStore& store : CadState()->stores) EXPECT_EQ(store.rects, nullptr);
}

TEST(DriverContext, SpecialColours) {
  CadDriverContext* context = CadCreateDriverContext();
  ASSERT_NE(context, nullptr);
  CadFillSpecialColours(context);
  const SHORT expected[17] = {0, 5, 7, 8, 7, 1, 8, 7, 5, 8, 7, 5, 8, 9, 0, 8, 8};
  // expected is indexed by -2 - code, so code -5 gives index 3 and colour 8.
  for (SHORT code = -2; code >= -18; --code) EXPECT_EQ(CadContextColour(context, code), expected[-2 - code]) << code;
  struct Case {
    SHORT code, colour;
  } cases[] = {{-1, -1}, {0, 0}, {255, 255}, {-5, 8}, {-19, 1}, {-32768, 1}};
  for (const Case& c : cases) EXPECT_EQ(CadContextColour(context, c.code), c.colour) << c.code;
  CadReleaseDriverContext(context);
}

TEST(DeviceRecord, FieldsAreLittleEndianAtTheirOffsets) {
  BYTE device[CAD_DEVICE_RECORD_BYTES] = {};
  CadSetDeviceWord(device, CAD_DEV_HEIGHT, 0x1234);
  CadSetDeviceDword(device, CAD_DEV_XOR_COLOUR, 0x01020304);
  // Low byte first: 0x1234 at offset 86 puts 0x34 there and 0x12 at 87; the dword at 168 runs from
  // 0x04 to 0x01 at 171.
  EXPECT_EQ(device[86], 0x34);
  EXPECT_EQ(device[87], 0x12);
  EXPECT_EQ(device[168], 0x04);
  EXPECT_EQ(device[171], 0x01);
  EXPECT_EQ(CadDeviceWord(device, CAD_DEV_HEIGHT), 0x1234);
  EXPECT_EQ(CadDeviceDword(device, CAD_DEV_XOR_COLOUR), 0x01020304u);
  EXPECT_FALSE(CadDeviceMirrors(device));
  CadSetDeviceDword(device, CAD_DEV_DRIVER_FLAGS, CAD_DRIVER_MIRROR);
  EXPECT_FALSE(CadDeviceMirrors(device)) << "no backing DC to mirror into";
}

}  // namespace
