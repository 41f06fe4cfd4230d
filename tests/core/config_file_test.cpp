#include <gtest/gtest.h>

#include <cstring>

#include "core/config_file.h"
#include "tests/core/state_fixture.h"
#include "tests/support/fault_file_ops.h"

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
