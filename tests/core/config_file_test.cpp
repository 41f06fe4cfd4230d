#include <gtest/gtest.h>

#include <cstring>

#include "core/config_file.h"
#include "tests/core/state_fixture.h"
#include "tests/support/fault_file_ops.h"
#include "tests/support/foreign_bytes.h"

namespace {

using zvtest::ReadFileBytes;
using zvtest::StateFixture;
using zvtest::WriteFileBytes;

uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

TEST(ConfigFile, FreshDefaultsSaveTheKnownBytes) {
  StateFixture f;
  f.state->SetConfigDefaults();
  ASSERT_TRUE(f.state->SaveConfigFile());
  std::string bytes = ReadFileBytes(f.home / "confdatavk.bin");
  ASSERT_EQ(bytes.size(), 9680u);
  EXPECT_EQ(bytes.substr(5748, 4), std::string("\x58\x53\x07\x00", 4));
  EXPECT_EQ(bytes.substr(9356, 5), "02111");
  EXPECT_EQ(bytes[9361], '\0');
  uint64_t share;
  std::memcpy(&share, bytes.data() + 5760, 8);
  EXPECT_EQ(share, 0x3FB999999999999AULL);
  const uint32_t bands[6] = {900, 1800, 2700, 3600, 4500, 5400};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(U32At(bytes, 112 + 4 * i), bands[i]);
  EXPECT_EQ(U32At(bytes, 280), 1200u);  // MapRange
  EXPECT_EQ(U32At(bytes, 5768), 45u);   // NoiseSensitivity
  EXPECT_EQ(std::string(bytes.data() + 4413), f.home.string());  // StoreFolder = home
  EXPECT_EQ(std::string(bytes.data() + 3464), "anonymous");
  // The save also wrote the registry settings.
  EXPECT_TRUE(f.registry.KeyExists(RegistryStore::kMachine, ConfigKey::kKeyPath));
  uint32_t rings = 0;
  EXPECT_TRUE(f.registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "NumRangeRings", rings));
}

TEST(ConfigFile, ValidFileLoadsAndSavesByteForByte) {
  StateFixture f;
  std::string image(9680, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  uint32_t stamp = kConfigStamp;
  std::memcpy(image.data() + 5748, &stamp, 4);
  uint32_t upload = 0;  // UploadState is rewritten only when it was set at start
  std::memcpy(image.data() + 4408, &upload, 4);
  WriteFileBytes(f.home / "confdatavk.bin", image);
  ASSERT_TRUE(f.state->LoadConfigFile());
  ASSERT_TRUE(f.state->SaveConfigFile());
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), image);
}

// A settings file put together byte by byte: its first fields read from their own offsets.
TEST(ConfigFile, FileOfAnotherWriterReadsItsFirstFieldsFromTheirOffsets) {
  StateFixture f;
  std::string b(9680, '\0');
  zvtest::PutBytes(b, 5748, kConfigStamp, 4);
  for (uint32_t i = 0; i < 5; ++i) zvtest::PutBytes(b, 4 * i, 0x00A0B000u + i, 4);  // the five overlay colours
  for (uint32_t i = 0; i < 8; ++i) {
    zvtest::PutBytes(b, 20 + 2 * i, 10 + i, 2);
    zvtest::PutBytes(b, 36 + 2 * i, 8 - i, 2);
    zvtest::PutBytes(b, 52 + 4 * i, 0x00C00000u + i, 4);
  }
  for (uint32_t i = 0; i < 7; ++i) zvtest::PutBytes(b, 84 + 4 * i, 0x00D00000u + i, 4);
  for (uint32_t i = 0; i < 6; ++i) zvtest::PutBytes(b, 112 + 4 * i, 1200 * (i + 1), 4);
  zvtest::PutBytes(b, 136, 20, 4);
  zvtest::PutBytes(b, 140, 0, 1);
  zvtest::PutBytes(b, 141, 1, 1);
  zvtest::PutBytes(b, 144, 2, 4);
  zvtest::PutBytes(b, 148, 3, 4);
  zvtest::PutBytes(b, 156, 4, 1);
  for (uint32_t i = 0; i < 4; ++i) zvtest::PutBytes(b, 160 + 4 * i, 0x00E00000u + i, 4);
  zvtest::PutBytes(b, 177, 1, 1);
  zvtest::PutBytes(b, 179, 1, 1);
  zvtest::PutBytes(b, 180, std::bit_cast<uint32_t>(1.25f), 4);
  zvtest::PutBytes(b, 185, 1, 1);
  zvtest::PutBytes(b, 188, 600, 4);
  zvtest::PutDouble(b, 192, 25.5);
  zvtest::PutDouble(b, 200, 150.0);
  zvtest::PutBytes(b, 248, 5, 4);
  zvtest::PutBytes(b, 252, 1, 4);
  zvtest::PutBytes(b, 256, static_cast<uint32_t>(-45), 4);
  zvtest::PutBytes(b, 260, 180, 4);
  zvtest::PutBytes(b, 269, 1, 1);
  zvtest::PutBytes(b, 271, 1, 1);
  zvtest::PutBytes(b, 276, 2, 4);
  zvtest::PutBytes(b, 280, 300, 4);
  zvtest::PutBytes(b, 284, 3, 4);
  zvtest::PutBytes(b, 288, 7, 4);
  zvtest::PutBytes(b, 292, 0x2A0, 4);
  WriteFileBytes(f.home / "confdatavk.bin", b);
  ASSERT_TRUE(f.state->LoadConfigFile());

  const ConfigRecord& c = f.state->CFG;
  const uint32_t overlay[5] = {c.CloseColour, c.RingColour, c.AzimuthColour, c.LabelColour, c.CrossColour};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(overlay[i], 0x00A0B000u + i) << i;
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(c.SymbolShape[i], 10 + i) << i;
    EXPECT_EQ(c.SymbolSize[i], 8 - i) << i;
    EXPECT_EQ(c.SymbolColour[i], 0x00C00000u + i) << i;
  }
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(c.HistoryColours[i], 0x00D00000u + i) << i;
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(c.HistoryBandLimits[i], 1200 * (i + 1)) << i;
  EXPECT_EQ(c.HistoryInterval, 20u);
  EXPECT_EQ(c.HistoryColoursEnabled, 0);
  EXPECT_EQ(c.StrikeLegend, 1);
  EXPECT_EQ(c.TracShape, 2u);
  EXPECT_EQ(c.TracLineWidth, 3u);
  EXPECT_EQ(c.TracLineStyle, 4);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c.TracColour[i], 0x00E00000u + i) << i;
  EXPECT_EQ(c.PlotStormTargets, 1);
  EXPECT_EQ(c.PlotGroundTracks, 0);
  EXPECT_EQ(c.PlotTrajectories, 1);
  EXPECT_EQ(c.RangingCorrection, 1.25f);
  EXPECT_EQ(c.IgnoreUncorrelated, 0);
  EXPECT_EQ(c.IgnoreAllStrikes, 1);
  EXPECT_EQ(c.TRACAutoSaveInterval, 600u);
  EXPECT_EQ(c.CouplingAngle, 25.5);
  EXPECT_EQ(c.CouplingRange, 150.0);
  EXPECT_EQ(c.ComPort, 5u);
  EXPECT_EQ(c.SerialNoiseBeep, 1u);
  EXPECT_EQ(c.AntennaAlignment, -45);
  EXPECT_EQ(c.XYSwap, 180u);
  EXPECT_EQ(c.DrawRangeRings, 0);
  EXPECT_EQ(c.DrawAzimuthLines, 1);
  EXPECT_EQ(c.DrawRingLabels, 0);
  EXPECT_EQ(c.DrawRingLabelsSouth, 1);
  EXPECT_EQ(c.DistanceUnits, 2u);
  EXPECT_EQ(c.MapRange, 300u);
  EXPECT_EQ(c.DetectorType, 3u);
  EXPECT_EQ(c.Squelch, 7u);
  EXPECT_EQ(c.IsaPortAddress, 0x2A0u);
}

TEST(ConfigFile, WrongStampOrSizeLeavesTheDefaults) {
  struct Case {
    const char* name;
    size_t size;
    uint32_t stamp;
    bool logsStamp;
  } cases[] = {
      {"stamp 480087", 9680, 480087, true},
      {"short file", 9000, kConfigStamp, false},
      {"long file", 9681, kConfigStamp, false},
      {"tiny file", 10, 0, true},
  };
  for (const Case& c : cases) {
    StateFixture f;
    std::string image(c.size, '\x55');
    if (c.size >= 5752) std::memcpy(image.data() + 5748, &c.stamp, 4);
    WriteFileBytes(f.home / "confdatavk.bin", image);
    f.state->SetConfigDefaults();
    ConfigRecord before = f.state->CFG;
    EXPECT_FALSE(f.state->LoadConfigFile()) << c.name;
    EXPECT_EQ(std::memcmp(&before, &f.state->CFG, sizeof before), 0) << c.name;
    auto lines = f.LogLines();
    if (c.logsStamp) {
      ASSERT_EQ(lines.size(), 4u) << c.name;
      EXPECT_EQ(lines[0], "Configuration file CRC invalid");
      EXPECT_EQ(lines[1], "FILE CRC:" + std::to_string(c.stamp));
      EXPECT_EQ(lines[2], "INTERNAL CRC:480088");
    } else {
      ASSERT_EQ(lines.size(), 2u) << c.name;
      // The line states the size the file really has.
      EXPECT_EQ(lines[0], "Configuration file size invalid: " + std::to_string(c.size) + " bytes");
    }
    // The refused file is kept aside before anything can overwrite it, and the save writes a new one.
    EXPECT_EQ(lines.back(), "Configuration file kept as " + (f.home / "confdatavk.bin.1.bad").string());
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image) << c.name;
    ASSERT_TRUE(f.state->SaveConfigFile());
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin").size(), 9680u);
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image) << c.name;
  }
}

TEST(ConfigFile, RefusedFileThatCouldNotBeMovedAsideIsNeverOverwritten) {
  StateFixture f;
  const std::string image(9000, '\x55');
  WriteFileBytes(f.home / "confdatavk.bin", image);
  {
    zvtest::FaultFileOps ops(zvtest::Fault::FailRename, "confdatavk");
    ScopedFileOps use(ops);
    EXPECT_FALSE(f.state->LoadConfigFile());
    f.state->SetConfigDefaults();
    EXPECT_FALSE(f.state->SaveConfigFile());
  }
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), image);
  // Once the move works, the next save keeps it aside and writes the settings.
  ASSERT_TRUE(f.state->SaveConfigFile());
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image);
}

TEST(ConfigFile, MissingFileIsRefusedWithoutALogLine) {
  StateFixture f;
  EXPECT_FALSE(f.state->LoadConfigFile());
  EXPECT_TRUE(f.LogLines().empty());
}

TEST(ConfigFile, UploadStateAtStartStaysTwoInEverySave) {
  StateFixture f;
  f.state->SetConfigDefaults();
  f.state->UploadStateAtStart = 2;
  f.state->CFG.UploadState = 0;
  ASSERT_TRUE(f.state->SaveConfigFile());
  EXPECT_EQ(U32At(ReadFileBytes(f.home / "confdatavk.bin"), 4408), 2u);
}

TEST(ConfigFile, FailedSaveKeepsTheOldFileAndReportsFailure) {
  StateFixture f;
  f.state->SetConfigDefaults();
  ASSERT_TRUE(f.state->SaveConfigFile());
  std::string before = ReadFileBytes(f.home / "confdatavk.bin");
  f.state->CFG.MapRange = 25;
  bool saved;
  {
    zvtest::ScopedFileSizeLimit full(4096);  // the registry file fits, the record does not
    saved = ::SaveConfigFile(f.state->CFG, f.home / "confdatavk.bin");
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), before);
}

TEST(ConfigRecord, FixedTextFieldsAreReadBounded) {
  ConfigRecord cfg{};
  std::memset(cfg.KernelFileName, 'k', sizeof cfg.KernelFileName);  // no terminator at all
  EXPECT_EQ(FieldText(cfg.KernelFileName).size(), sizeof cfg.KernelFileName);
  SetFieldText(cfg.KernelFileName, std::string(1000, 'x'));
  EXPECT_EQ(FieldText(cfg.KernelFileName).size(), sizeof cfg.KernelFileName - 1);
  EXPECT_EQ(cfg.KernelFileName[sizeof cfg.KernelFileName - 1], '\0');
}

}  // namespace
