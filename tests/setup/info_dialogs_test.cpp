// The about box, the start-delay dialog and the upgrade form, offscreen, driven through their controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include "core/zarvane_state.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "setup/about_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"
#include "tests/support/test_env.h"

namespace {

// Records the text of every message box and answers each with kIdOk, so a refused delay shows up
// in boxes instead of waiting for a click.
class BoxState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return kIdOk;
  }
  std::vector<std::string> boxes;
};

// Members are built in declaration order, so home exists before the registry path is formed under
// it, and clock and registry exist before state takes them.
struct DialogFixture {
  std::filesystem::path home = zvtest::MakeTempDir("dialogs");
  FakeClock clock;
  RegistryStore registry{home / "settings.reg"};
  BoxState state{clock, registry};
};

TEST(AboutBox, StartedWindowShowsTheVersionAndTheTrackerRevisions) {
  auto home = zvtest::MakeTempDir("about");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  // The machine key's InstDir names the temp folder before StartUp runs, so the started form looks
  // for its install folder there.
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form{clock, registry};
  form.StartUp();
  TfrmAbout about(form, &form);
  // Before the first show the box still holds Image2. After it, the pointer is null and no QLabel
  // child of that name remains, while Image1 is visible.
  ASSERT_NE(about.Image2, nullptr);
  about.show();
  EXPECT_EQ(about.windowTitle(), "Mirevant ");
  EXPECT_EQ(about.lbSoftRel->text(), QString::fromLatin1(ZV_VERSION));
  EXPECT_EQ(about.lbPCoreRev->text(), "4.6");
  EXPECT_EQ(about.lbConPrmRev->text(), "3.50i");
  EXPECT_EQ(about.lbRelType->text(), "Vesk Edition");
  EXPECT_EQ(about.Image2, nullptr);
  EXPECT_EQ(about.findChild<QLabel*>("Image2"), nullptr);
  EXPECT_TRUE(about.Image1->isVisible());
  // BitBtn1 hides the box without destroying it, which is what lets it be shown again below.
  QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  about.show();  // a second show finds the picture gone and fills the texts again
  EXPECT_EQ(about.lbPCoreRev->text(), "4.6");
  form.FormDestroy();
}

TEST(AboutBox, MakersLinkOpensThroughTheHook) {
  DialogFixture f;
  TfrmAbout about(f.state);
  std::vector<QUrl> opened;
  // The hook takes the place of opening a browser. The emitted link text is "site", yet the host
  // checked comes from the box, not from that text.
  about.OpenUrlHook = [&](const QUrl& url) { opened.push_back(url); };
  emit about.lbMirevant->linkActivated("site");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].host(), "www.mirevant.com");
}

TEST(StartDelay, AcceptsZeroToThreeHundredAndRefusesTheRest) {
  // Each row runs on a new fixture whose DelayStart is 12. "301" parses but lies outside 0-300:
  // one range box, DelayStart stays 12, the edit keeps "301" and the dialog stays open. "abc" and
  // "" do not parse, so the edit is put back to "12". " 45 " is accepted with its spaces left in
  // the edit.
  struct Case {
    const char* typed;
    std::string box;       // empty: accepted
    int32_t stored;        // DelayStart afterwards
    const char* shown;     // the edit afterwards
    bool open;             // the dialog stays open
  } cases[] = {
      {"300", "", 300, "300", false},
      {"0", "", 0, "0", false},
      {" 45 ", "", 45, " 45 ", false},
      {"301", "Value out of range (0-300 seconds)", 12, "301", true},
      {"-1", "Value out of range (0-300 seconds)", 12, "-1", true},
      {"abc", "Invalid number", 12, "12", true},
      {"", "Invalid number", 12, "12", true},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    f.state.DelayStart = 12;
    TfrmStartDelay dialog(f.state);
    dialog.show();
    // Showing fills the edit from DelayStart, which is what the unparsable rows fall back to.
    ASSERT_EQ(dialog.edDelay->text(), "12");
    dialog.edDelay->setText(QString::fromLatin1(c.typed));
    QTest::mouseClick(dialog.btSet, Qt::LeftButton);
    EXPECT_EQ(f.state.DelayStart, c.stored) << c.typed;
    EXPECT_EQ(dialog.edDelay->text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(dialog.isVisible(), c.open) << c.typed;
    EXPECT_EQ(f.state.boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.typed;
    uint32_t saved = 0;
    // ReadDword reports whether DelayStart exists under the machine key. It is written only when
    // the entry was accepted, and then holds the stored value.
    bool written = f.registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "DelayStart", saved);
    EXPECT_EQ(written, c.box.empty()) << c.typed;
    if (written) { EXPECT_EQ(saved, static_cast<uint32_t>(c.stored)); }
  }
}

TEST(StartDelay, EnterInTheEditSetsTheDelay) {
  DialogFixture f;
  TfrmStartDelay dialog(f.state);
  dialog.show();
  dialog.edDelay->setText("120");
  // Return in the edit sets the delay as the Set button does.
  QTest::keyClick(dialog.edDelay, Qt::Key_Return);
  EXPECT_EQ(f.state.DelayStart, 120);
}

TEST(Upgrade, ShowsBulletedFeaturesAndOpensItsThreeLinks) {
  TfrmUpgrade upgrade;
  std::vector<QString> opened;
  // Only the path of each URL is kept. The three labels give three different paths although each
  // emits the same text, so the URL depends on the label.
  upgrade.OpenUrlHook = [&](const QUrl& url) { opened.push_back(url.path()); };
  upgrade.show();
  EXPECT_EQ(upgrade.windowTitle(), "Zarvane upgrade information");
  QString text = upgrade.pRich->toPlainText();
  EXPECT_TRUE(text.contains("Orrin Edition"));
  EXPECT_TRUE(upgrade.pRich->isReadOnly());
  // "<ul" in the HTML shows that the features are a bulleted list, not plain lines.
  EXPECT_TRUE(upgrade.pRich->toHtml().contains("<ul"));
  upgrade.show();  // showing again fills it afresh, not twice
  EXPECT_EQ(upgrade.pRich->toPlainText(), text);
  emit upgrade.Label1->linkActivated("link");
  emit upgrade.Label4->linkActivated("link");
  emit upgrade.Label5->linkActivated("link");
  EXPECT_EQ(opened, (std::vector<QString>{"/zarvane/", "/resellers/", "/contact/"}));
  QTest::mouseClick(upgrade.BitBtn1, Qt::LeftButton);
  EXPECT_FALSE(upgrade.isVisible());
}

// The main menu's items open these forms as the entry creates them.
TEST(InfoDialogs, MenuItemsOpenTheAboutBoxTheUpgradeFormAndTheStartDelayDialog) {
  // StartUp is never called here; the form is only wired to its dialogs. FormSet holds the dialogs
  // and form.Forms points at it, so the menu actions find the forms they open. The actions
  // themselves are looked up by object name.
  auto home = zvtest::MakeTempDir("infomenu");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  TForm1 form{clock, registry};
  // Set before any dialog opens, so the start-delay dialog opened from the menu shows 30.
  form.DelayStart = 30;
  TfrmAbout about(form, &form);
  TfrmUpgrade upgrade(&form);
  TfrmStartDelay startDelay(form, &form);
  FormSet forms;
  forms.Form1 = &form;
  forms.frmAbout = &about;
  forms.frmUpgrade = &upgrade;
  forms.frmStartDelay = &startDelay;
  form.Forms = &forms;
  struct Case {
    const char* item;
    QWidget* opens;
  } cases[] = {{"About1", &about}, {"Mirevantwebsite1", &upgrade}, {"Startupdelay1", &startDelay}};
  for (const Case& c : cases) {
    auto* action = form.findChild<QAction*>(c.item);
    ASSERT_NE(action, nullptr) << c.item;
    // Each dialog is hidden until its own item is triggered, so its visibility afterwards is that
    // item's doing.
    EXPECT_FALSE(c.opens->isVisible());
    action->trigger();
    EXPECT_TRUE(c.opens->isVisible()) << c.item;
  }
  EXPECT_EQ(startDelay.edDelay->text(), "30");
  // The about box shows its release type here as well, with no StartUp called on the form.
  EXPECT_EQ(about.lbRelType->text(), "Vesk Edition");
}

}  // namespace
