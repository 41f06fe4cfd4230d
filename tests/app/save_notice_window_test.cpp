// A failing archive save shows in the real window's title, never as a box, and goes once it works.
#include <gtest/gtest.h>

#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/fault_file_ops.h"
#include "tests/support/test_env.h"

namespace {

TEST(SaveNoticeWindow, FailingArchiveSaveShowsInTheTitleOnceAndClearsWhenItWorks) {
  auto home = zvtest::MakeTempDir("home");
  RegistryStore registry(zvtest::MakeTempDir("cfg") / "zv.reg");
  // InstDir names the home that InitHomeDir takes, so the archive is made in the temporary folder.
  registry.WriteString(RegistryStore::kMachine, "\\Software\\Mirevant\\ZarvaneVesk\\Config", "InstDir", home.string());
  FakeClock clock(LocalTime{2026, 7, 4, 12, 0, 0, 0});
  TForm1 form(clock, registry);
  form.InitHomeDir();
  form.SetConfigDefaults();
  form.AllocStrikeBuffer(63);
  ASSERT_TRUE(form.PrepareArchive(true));
  // One stored strike gives each save something to write.
  ASSERT_TRUE(form.StoreStrike(20, 90.0, 0, 1));
  {
    // Only inside this block do writes to the archive fail for lack of space; leaving it puts the
    // plain file operations back.
    zvtest::FaultFileOps ops(zvtest::Fault::NoSpace, ".zrv");
    ScopedFileOps use(ops);
    EXPECT_FALSE(form.SaveStrikes());
    EXPECT_TRUE(form.windowTitle().startsWith("Zarvane Vesk - NOT SAVING: The archive "))
        << form.windowTitle().toStdString();
  }
  // With the fault gone the same strike saves, and the notice leaves the title.
  ASSERT_TRUE(form.SaveStrikes());
  EXPECT_EQ(form.windowTitle(), "Zarvane Vesk");
}

}  // namespace
