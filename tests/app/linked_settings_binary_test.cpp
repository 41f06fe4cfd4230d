// A user who keeps the settings file and the configuration record in a folder of their own and links
// them from where the program looks: the program reads through the links, and its saves at exit go to
// the linked files and leave the links in place.
#include <gtest/gtest.h>

#include <csignal>

#include "core/config_file.h"
#include "core/config_key.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"

namespace {

using namespace zvtest::program;
namespace fs = std::filesystem;

TEST(LinkedSettings, SavesAtExitGoThroughTheLinksAndKeepThem) {
  UserDirs dirs;
  const fs::path mine = dirs.root / "mine";
  fs::create_directories(mine);
  fs::create_directories(dirs.config / "Mirevant");
  fs::create_directories(dirs.Home());
  // The settings file by a relative link, the record by an absolute one.
  const fs::path regLink = dirs.config / "Mirevant" / "ZarvaneVesk.reg";
  const fs::path cfgLink = dirs.Home() / kConfigFileName;
  fs::create_symlink("../../mine/zv.reg", regLink);
  fs::create_symlink(mine / "zv.bin", cfgLink);
  {
    RegistryStore reg(mine / "zv.reg");
    reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "AutoZoomOn", 1);  // saved back as 0
  }
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, dirs.Home().string());
  cfg.Squelch = 7;
  cfg.reserved176 = 0;  // the start-up sets it: only a save writes the 1
  ASSERT_TRUE(SaveConfigFile(cfg, mine / "zv.bin"));

  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);

  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(regLink)));
  EXPECT_EQ(fs::read_symlink(regLink), "../../mine/zv.reg");
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(cfgLink)));
  EXPECT_EQ(fs::read_symlink(cfgLink), mine / "zv.bin");
  RegistryStore reg(mine / "zv.reg");
  uint32_t autoZoom = 1;
  EXPECT_TRUE(reg.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "AutoZoomOn", autoZoom));
  EXPECT_EQ(autoZoom, 0u) << "the settings were not saved to the linked file";
  EXPECT_TRUE(reg.Read(RegistryStore::kMachine, ConfigKey::kKeyPath, "PlotScale").has_value());
  ConfigRecord back{};
  ASSERT_TRUE(LoadConfigFile(back, mine / "zv.bin", [](const std::string&) {}));
  EXPECT_EQ(back.Squelch, 7u) << "the record was not read through its link";
  EXPECT_EQ(back.reserved176, 1u) << "the record was not saved to the linked file";
  // The saves' temporaries went with their renames.
  EXPECT_EQ(zvtest::NamesIn(mine), (std::vector<std::string>{"zv.bin", "zv.reg"}));
}

}  // namespace
