#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

constexpr const char* kKey = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
constexpr const char* kHklm = RegistryStore::kMachine;

TEST(RegistryStore, ReadingAMissingFileCreatesNothing) {
  auto dir = zvtest::MakeTempDir();
  RegistryStore store(dir / "sub" / "x.reg");
  std::string s;
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_FALSE(store.KeyExists(kHklm, kKey));
  EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
}

TEST(RegistryStore, TypedValuesRoundTripThroughTheFile) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  {
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteString(kHklm, kKey, "Text", "a \"quoted\" C:\\path"));
    ASSERT_TRUE(store.WriteDword(kHklm, kKey, "Count", 0xFFFE7961u));
    ASSERT_TRUE(store.WriteBinary(kHklm, kKey, "Blob", {0x00, 0x10, 0xff}));
  }
  std::string text = zvtest::ReadFileBytes(file);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]"), std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:fffe7961"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:00,10,ff"), std::string::npos);

  RegistryStore back(file);
  std::string s;
  uint32_t d = 0;
  std::vector<uint8_t> b;
  ASSERT_TRUE(back.ReadString(kHklm, kKey, "text", s));  // names are case-insensitive
  EXPECT_EQ(s, "a \"quoted\" C:\\path");
  ASSERT_TRUE(back.ReadDword(kHklm, kKey, "Count", d));
  EXPECT_EQ(d, 0xFFFE7961u);
  ASSERT_TRUE(back.ReadBinary(kHklm, kKey, "Blob", b));
  EXPECT_EQ(b, (std::vector<uint8_t>{0x00, 0x10, 0xff}));
}

TEST(RegistryStore, WrongTypeReadsAsMissing) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  RegistryStore store(file);
  store.WriteDword(kHklm, kKey, "Latitude", 5);
  std::vector<uint8_t> b;
  std::string s;
  EXPECT_FALSE(store.ReadBinary(kHklm, kKey, "Latitude", b));
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "Latitude", s));
}

TEST(RegistryStore, SaveKeepsForeignValuesSectionsAndContinuedHexLines) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  zvtest::WriteFileBytes(file,
                         "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                         "\"Keep\"=\"me\"\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\r\n"
                         "\"InstDir\"=\"/opt/zv\"\r\n"
                         "\"Long\"=hex:01,02,\\\r\n  03,04\r\n"
                         "\"Broken\"=dword:zz\r\n");
  RegistryStore store(file);
  std::vector<uint8_t> b;
  ASSERT_TRUE(store.ReadBinary(kHklm, kKey, "Long", b));
  EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3, 4}));
  uint32_t d;
  EXPECT_FALSE(store.ReadDword(kHklm, kKey, "Broken", d));
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "New", 7));

  RegistryStore back(file);
  std::string s;
  ASSERT_TRUE(back.ReadString(RegistryStore::kUser, "\\Software\\Other", "Keep", s));
  EXPECT_EQ(s, "me");
  ASSERT_TRUE(back.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_EQ(s, "/opt/zv");
  ASSERT_TRUE(back.ReadBinary(kHklm, kKey, "Long", b));
  EXPECT_EQ(b.size(), 4u);
  ASSERT_TRUE(back.ReadDword(kHklm, kKey, "New", d));
  EXPECT_EQ(d, 7u);
}

TEST(RegistryStore, FailedSaveLeavesTheOldFileAndSaysSo) {
  auto dir = zvtest::MakeTempDir();
  auto file = dir / "x.reg";
  RegistryStore store(file);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 1));
  std::string before = zvtest::ReadFileBytes(file);
  bool wrote;
  {
    zvtest::ScopedFileSizeLimit full(16);
    wrote = store.WriteString(kHklm, kKey, "A", std::string(200, 'x'));
  }
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(store.LastSaveOk());
  EXPECT_EQ(zvtest::ReadFileBytes(file), before);
  // Nothing of the failed attempt is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(RegistryStore, BatchWritesTheFileOnce) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  RegistryStore store(file);
  {
    RegistryStore::Batch batch(store);
    store.WriteDword(kHklm, kKey, "A", 1);
    store.WriteDword(kHklm, kKey, "B", 2);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_TRUE(store.LastSaveOk());
  RegistryStore back(file);
  uint32_t d;
  EXPECT_TRUE(back.ReadDword(kHklm, kKey, "B", d));
}

}  // namespace
