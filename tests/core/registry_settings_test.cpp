#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/state_fixture.h"

namespace {

using zvtest::StateFixture;
constexpr const char* kHklm = RegistryStore::kMachine;
constexpr const char* kKey = ConfigKey::kKeyPath;

class FixedBiasState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  double UtcBiasHours() const override { return 1.0; }
};

TEST(RegistrySettings, EmptyKeyGivesEveryDefault) {
  StateFixture f;
  FixedBiasState s(f.clock, f.registry);
  s.PlotScale = 9;
  s.SRGTrigLabel = false;
  s.LoadRegistrySettings();
  RegistrySettings defaults;
  EXPECT_EQ(s.PlotScale, 1.0);
  EXPECT_EQ(s.UTCOffset, 1.0);
  EXPECT_EQ(s.NightRangingFactor, 1.5);
  EXPECT_EQ(s.NightRangingBounds, 600.0);
  EXPECT_EQ(s.TRACLifetime, 480);
  EXPECT_TRUE(s.SRGTrigLabel);
  EXPECT_TRUE(s.SRGNormDiff);
  EXPECT_EQ(s.SRG2CGN, 0x02FFCF91);
  EXPECT_EQ(s.NumRangeRings, 15);
  EXPECT_EQ(s.RangeRingSpacing, 150);
  EXPECT_EQ(s.CopyString, RegistrySettings::DefaultCopyString());
  EXPECT_TRUE(s.PlaceDataFile.empty());
  for (int v : s.VectorLnThickness) EXPECT_EQ(v, 1);
  EXPECT_EQ(s.SRGTimeRange, defaults.SRGTimeRange);
}

TEST(RegistrySettings, StoredOddValuesAreRepairedOnLoad) {
  StateFixture f;
  f.registry.WriteDword(kHklm, kKey, "AutoZoomMax", 5000);
  f.registry.WriteDword(kHklm, kKey, "AutoZoomOn", 1);
  f.registry.WriteDword(kHklm, kKey, "Latitude", 52);  // a float stored as a number: missing
  f.registry.WriteDword(kHklm, kKey, "NumRangeRings", static_cast<uint32_t>(-99999));
  f.registry.WriteBinary(kHklm, kKey, "PlotScale", {1, 2, 3});  // not 8 bytes: missing
  f.registry.WriteString(kHklm, kKey, "CopyString", "");
  f.registry.WriteString(kHklm, kKey, "PlaceDataFile", std::string(400, 'p'));
  for (int layer = 0; layer < 9; ++layer)
    if (layer != 3) f.registry.WriteDword(kHklm, kKey, "VectorLnThickness" + std::to_string(layer), 4);
  f.state->LoadRegistrySettings();
  EXPECT_EQ(f.state->AutoZoomMax, 1200);
  EXPECT_FALSE(f.state->AutoZoomOn);
  EXPECT_EQ(f.state->Latitude, 0.0);
  EXPECT_EQ(f.state->NumRangeRings, 15);
  EXPECT_EQ(f.state->PlotScale, 1.0);
  EXPECT_EQ(f.state->PlaceDataFile.size(), 259u);
  for (int layer = 0; layer < 9; ++layer) EXPECT_EQ(f.state->VectorLnThickness[layer], layer == 3 ? 1 : 4);

  ASSERT_TRUE(f.state->SaveRegistrySettings());
  std::string copy;
  ASSERT_TRUE(f.registry.ReadString(kHklm, kKey, "CopyString", copy));
  EXPECT_EQ(copy, RegistrySettings::DefaultCopyString());
  uint32_t on = 1;
  ASSERT_TRUE(f.registry.ReadDword(kHklm, kKey, "AutoZoomOn", on));
  EXPECT_EQ(on, 0u);
}

TEST(RegistrySettings, SavedValuesLoadBackWithTheirTypes) {
  StateFixture f;
  f.state->Latitude = 52.5;
  f.state->Longitude = -13.4;
  f.state->NightRangingEnabled = true;
  f.state->SRG2ICP = 0x02AA60EE;
  f.state->TRACLifetime = 900;
  f.state->CopyString = "my station";
  f.state->VectorLnThickness[8] = 6;
  ASSERT_TRUE(f.state->SaveRegistrySettings());

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(f.registry.ReadBinary(kHklm, kKey, "Latitude", bytes));
  double lat;
  std::memcpy(&lat, bytes.data(), 8);
  EXPECT_EQ(lat, 52.5);

  RegistryStore reread(f.registry.Path());
  ZarvaneState back(f.clock, reread);
  back.LoadRegistrySettings();
  EXPECT_EQ(back.Latitude, 52.5);
  EXPECT_EQ(back.Longitude, -13.4);
  EXPECT_TRUE(back.NightRangingEnabled);
  EXPECT_EQ(back.SRG2ICP, 0x02AA60EE);
  EXPECT_EQ(back.TRACLifetime, 900);
  EXPECT_EQ(back.CopyString, "my station");
  EXPECT_EQ(back.VectorLnThickness[8], 6);
  std::string inst;
  EXPECT_TRUE(reread.ReadString(kHklm, kKey, "InstDir", inst));  // never dropped by a save
}

}  // namespace
