// The real program on a real X screen, with and without a window manager and a panel: the window with
// its frame lies inside the work area, and the screen shows the map and the side column whole inside the
// client area, also after a window manager that started later has framed the window. The dialogs that
// centre on the window do so by both frames.
#include <gtest/gtest.h>

#include <QImage>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/config_file.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::ScreenMargins;
using zvtest::XSession;
using zvtest::XWindowGeometry;

constexpr int kSettleMs = kStartBoundMs;  // a sanitizer build on a loaded machine of two cores frames and lays out slowly
constexpr QRgb kSilver = 0xC0C0C0;

QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// The program started on the X screen with fresh settings in a screen mode.
class ProgramOnScreen {
 public:
  ProgramOnScreen(const XSession& x, int32_t screenMode) : x_(x) {
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, dirs_.Home().string());
    cfg.STATIC_SCREENMODE = screenMode;
    std::filesystem::create_directories(dirs_.Home());
    ok_ = SaveConfigFile(cfg, dirs_.Home() / kConfigFileName);
    std::map<std::string, std::string> env = x.Environment();
    env.merge(FolderEnvironment(dirs_));
    env["LSAN_OPTIONS"] = "suppressions=" ZV_TEST_DATA_DIR "/../support/lsan_system.supp:print_suppressions=0";
    pid_ = Spawn(env, {"-debug"});
    if (pid_ > 0) WaitUntilItCatchesSignals(pid_);
    ok_ = ok_ && pid_ > 0 && WaitForLogLine(dirs_, "All subsystems ready to go", kStartBoundMs);
    ok_ = ok_ && WaitUntil([&] { return MainWindow() != 0; }, kSettleMs, 100);
  }
  ~ProgramOnScreen() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (WaitExit(pid_, kStartBoundMs) < 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, kStartBoundMs);
    }
  }
  ProgramOnScreen(const ProgramOnScreen&) = delete;
  ProgramOnScreen& operator=(const ProgramOnScreen&) = delete;

  bool Ok() const { return ok_; }

  // The side of the map the last layout made, from its log line.
  int MapSide() const {
    const std::string log = dirs_.Log();
    const std::string key = "Generic map window w/h = ";
    const size_t at = log.rfind(key);
    return at == std::string::npos ? 0 : std::stoi(log.substr(at + key.size()));
  }

  // The largest shown window of the main window's title: the splash may carry the same one.
  unsigned long MainWindow() const {
    std::istringstream ids(x_.Command("xdotool search --onlyvisible --name '^Zarvane Vesk$'"));
    unsigned long best = 0;
    int bestArea = 0;
    for (unsigned long id = 0; ids >> id;) {
      const XWindowGeometry g = x_.Geometry(id);
      if (g.valid && g.width * g.height > bestArea) {
        best = id;
        bestArea = g.width * g.height;
      }
    }
    return best;
  }

  // What is wrong with the window as the screen shows it now; empty when nothing is.
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults;
    const unsigned long window = MainWindow();
    const XWindowGeometry client = x_.Geometry(window);
    if (!client.valid) return {"no geometry of the window"};
    // The window with its frame inside the work area.
    const std::vector<int> frame = x_.FrameExtents(window);  // left, right, top, bottom
    // A window manager that runs frames the window; between its frames (a reconfiguration builds them
    // again) the window's place says nothing yet.
    if (frame.size() != 4 && x_.WindowManagerAnnounced()) return {"no frame announced by the running window manager"};
    const int l = frame.size() == 4 ? frame[0] : 0, r = frame.size() == 4 ? frame[1] : 0;
    const int t = frame.size() == 4 ? frame[2] : 0, b = frame.size() == 4 ? frame[3] : 0;
    std::vector<int> work = x_.WorkArea();
    if (work.size() != 4) work = {0, 0, screenWidth_, screenHeight_};
    const int left = client.x - l, top = client.y - t;
    const int right = client.x + client.width + r, bottom = client.y + client.height + b;
    const std::string where = "window with its frame from (" + std::to_string(left) + ", " + std::to_string(top) +
                              ") to (" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
    const std::string area = "the work area " + std::to_string(work[2]) + " x " + std::to_string(work[3]) + " at (" +
                             std::to_string(work[0]) + ", " + std::to_string(work[1]) + ")";
    if (left < work[0] || top < work[1] || right > work[0] + work[2] || bottom > work[1] + work[3])
      faults.push_back(where + " outside " + area);
    // A fixed window stands in the middle of the work area (to the pixel that halving rounds off).
    if (centred_ && (std::abs((left - work[0]) - (work[0] + work[2] - right)) > 1 ||
                     std::abs((top - work[1]) - (work[1] + work[3] - bottom)) > 1))
      faults.push_back(where + " not centred on " + area);
    // What the screen shows of the client.
    const std::filesystem::path png = dirs_.root / "screen.png";
    std::filesystem::remove(png);
    x_.Command("import -window root " + png.string());
    QImage screen(QString::fromStdString(png.string()));
    if (screen.isNull()) return Joined(faults, {"no picture of the screen"});
    const QImage image = screen.convertToFormat(QImage::Format_RGB32)
                             .copy(QRect(client.x, client.y, client.width, client.height)
                                       .intersected(QRect(0, 0, screen.width(), screen.height())));
    // The menu bar ends where the client's left margin turns black.
    int menuBar = 0;
    while (menuBar < image.height() && Rgb(image, 2, menuBar) != 0) ++menuBar;
    const int side = MapSide();
    if (side <= 0 || menuBar + 6 + side > image.height() || 6 + side > image.width())
      faults.push_back("map of side " + std::to_string(side) + " below a menu bar of " + std::to_string(menuBar) +
                       " px in a client of " + std::to_string(image.width()) + " x " + std::to_string(image.height()));
    // The side column: its lowest long silver line is the statistics frame's foot, with nothing of the
    // column below it; its rightmost outline has the client's black beside it.
    const int column = std::min(6 + std::max(side, 0) + 4, image.width());
    int foot = -1, rightmost = -1;
    for (int y = menuBar; y < image.height(); ++y) {
      int run = 0;
      for (int x = column; x < image.width(); ++x) {
        run = Rgb(image, x, y) == kSilver ? run + 1 : 0;
        if (run >= 100) foot = y;
        if (Rgb(image, x, y) == kSilver) rightmost = std::max(rightmost, x);
      }
    }
    if (foot < 0) {
      faults.push_back("no frame outline in the side column");
    } else {
      for (int y = foot + 1; y < image.height(); ++y) {
        for (int x = column; x < image.width(); ++x) {
          if (Rgb(image, x, y) == kSilver) {
            faults.push_back("the side column goes on below its foot at " + std::to_string(foot) + ": silver at (" +
                             std::to_string(x) + ", " + std::to_string(y) + ") of a client " +
                             std::to_string(image.height()) + " px high");
            y = image.height();
            break;
          }
        }
      }
    }
    if (rightmost >= image.width() - 1)
      faults.push_back("the side column reaches the client's right edge at " + std::to_string(rightmost));
    return faults;
  }

  // Waits until the window shows no fault, at most kSettleMs; the faults it still shows then.
  std::vector<std::string> SettledFaults() const {
    std::vector<std::string> faults;
    WaitUntil([&] { return (faults = Faults()).empty(); }, kSettleMs, 500);
    return faults;
  }

  void SetScreen(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  // The window has a fixed size, centred on the work area.
  void ExpectCentred() { centred_ = true; }

 private:
  static std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  const XSession& x_;
  UserDirs dirs_;
  pid_t pid_ = -1;
  bool ok_ = false;
  int screenWidth_ = 0, screenHeight_ = 0;
  bool centred_ = false;
};

std::string Listed(const std::vector<std::string>& faults) {
  std::string list;
  for (const std::string& f : faults) list += "\n  " + f;
  return list;
}

struct DeskCase {
  int width, height;
  int panel;  // px a panel takes off the foot of the work area
  int32_t screenMode;
  bool centred;  // a fixed window: the chosen mode, or the auto setting's on a wide work area
};

std::string CaseName(const DeskCase& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + "Panel" + std::to_string(c.panel) +
         (c.screenMode < 0 ? "Auto" : "Mode" + std::to_string(c.screenMode));
}

void PrintTo(const DeskCase& c, std::ostream* out) { *out << CaseName(c); }

class WindowOnTheDesktop : public testing::TestWithParam<DeskCase> {};

TEST_P(WindowOnTheDesktop, FramedWindowFitsTheWorkAreaAndShowsMapAndSideColumnWhole) {
  const DeskCase c = GetParam();
  ScreenMargins panel;
  panel.bottom = c.panel;
  XSession x(c.width, c.height, true, panel);
  ASSERT_TRUE(x.Ok());
  ProgramOnScreen program(x, c.screenMode);
  ASSERT_TRUE(program.Ok());
  program.SetScreen(c.width, c.height);
  if (c.centred) program.ExpectCentred();
  const std::vector<std::string> faults = program.SettledFaults();
  EXPECT_TRUE(faults.empty()) << Listed(faults);
}

INSTANTIATE_TEST_SUITE_P(OpenboxScreens, WindowOnTheDesktop,
                         testing::Values(DeskCase{1024, 768, 0, -1, false}, DeskCase{1280, 800, 30, -1, false},
                                         DeskCase{1280, 800, 30, 1, true}, DeskCase{1920, 1080, 0, -1, true}),
                         [](const testing::TestParamInfo<DeskCase>& info) { return CaseName(info.param); });

// A window manager that comes later frames the shown window where it stands; with a panel it also
// announces a smaller work area. Either way the framed window ends inside the work area, and a fixed
// one in its middle.
class WindowManagerLater : public testing::TestWithParam<DeskCase> {};

TEST_P(WindowManagerLater, FramesTheWindowInsideTheWorkArea) {
  const DeskCase c = GetParam();
  XSession x(c.width, c.height, false);
  ASSERT_TRUE(x.Ok());
  ProgramOnScreen program(x, c.screenMode);
  ASSERT_TRUE(program.Ok());
  program.SetScreen(c.width, c.height);
  if (c.centred) program.ExpectCentred();
  std::vector<std::string> faults = program.SettledFaults();
  EXPECT_TRUE(faults.empty()) << "without a window manager:" << Listed(faults);

  ScreenMargins later;
  later.bottom = c.panel;
  const pid_t wm = x.StartWindowManager(later);
  ASSERT_GT(wm, 0);
  const std::vector<int> work = x.WorkArea();
  ASSERT_EQ(work.size(), 4u);
  EXPECT_EQ(work[3], c.height - c.panel);
  // Framed: the window has its frame's extents.
  WaitUntil([&] { return x.FrameExtents(program.MainWindow()).size() == 4; }, kSettleMs, 100);
  faults = program.SettledFaults();
  EXPECT_TRUE(faults.empty()) << "after the window manager started:" << Listed(faults);
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(NoWindowManagerFirst, WindowManagerLater,
                         testing::Values(DeskCase{1024, 768, 0, -1, false}, DeskCase{1024, 768, 40, -1, false},
                                         DeskCase{1280, 800, 0, 1, true}),
                         [](const testing::TestParamInfo<DeskCase>& info) { return CaseName(info.param); });

// A panel that comes while the program runs changes the work area and leaves the frame as it was: the
// fixed window is centred on the new work area, also after the user moved it.
TEST(WindowOnTheDesktop, FixedWindowIsCentredAgainOnAWorkAreaThatChanges) {
  XSession x(1280, 800, true);
  ASSERT_TRUE(x.Ok());
  ProgramOnScreen program(x, 1);
  ASSERT_TRUE(program.Ok());
  program.SetScreen(1280, 800);
  program.ExpectCentred();
  std::vector<std::string> faults = program.SettledFaults();
  ASSERT_TRUE(faults.empty()) << "before the panel came:" << Listed(faults);
  const std::vector<int> frame = x.FrameExtents(program.MainWindow());
  const unsigned long window = program.MainWindow();
  x.Command("xdotool windowmove " + std::to_string(window) + " 40 30");
  ASSERT_TRUE(WaitUntil([&] { return x.Geometry(window).x <= 100; }, kSettleMs, 100)) << "the window did not move";

  ScreenMargins panel;
  panel.top = 30;
  ASSERT_TRUE(x.ChangeMargins(panel));
  faults = program.SettledFaults();
  EXPECT_TRUE(faults.empty()) << "after the panel came:" << Listed(faults);
  // The window manager's reconfiguration builds the frame again: the same frame, once it is announced.
  std::vector<int> now;
  EXPECT_TRUE(WaitUntil([&] { return (now = x.FrameExtents(program.MainWindow())) == frame; }, kSettleMs, 100))
      << "a frame of " << now.size() << " extents after the change";
}

// The dialogs that centre on the main window open with their frame's centre on the window's frame's centre,
// as the user sees both. The window is moved off the screen's middle first, not so far that a dialog centred
// on it leaves the screen: a dialog centred on the screen, as a window manager places one of its own accord,
// must not pass for one centred on the window.
TEST(WindowOnTheDesktop, DialogsOpenWithTheirFramesCentredOnTheWindowsFrame) {
  XSession x(1920, 1080, true);
  ASSERT_TRUE(x.Ok());
  UserDirs dirs;
  std::filesystem::create_directories(dirs.Home());
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, dirs.Home().string());
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  // The shared one, which types keys and chooses from menus.
  zvtest::program::ProgramOnScreen program(x, dirs);
  ASSERT_TRUE(program.Start());
  const unsigned long main = program.Main();
  const XWindowGeometry before = x.Geometry(main);
  x.Command("xdotool windowmove --relative " + std::to_string(main) + " 140 120");
  ASSERT_TRUE(WaitUntil([&] { return x.Geometry(main).y >= before.y + 100; }, kSettleMs, 100))
      << "the window did not move";

  // Twice the centre of the window's frame, in whole pixels; none until the window manager has announced
  // the frame.
  auto doubledFrameCentre = [&](unsigned long w) -> std::optional<std::pair<int, int>> {
    const XWindowGeometry frame = x.FramedGeometry(w);
    if (!frame.valid) return std::nullopt;
    return std::make_pair(2 * frame.x + frame.width, 2 * frame.y + frame.height);
  };
  auto text = [](const std::optional<std::pair<int, int>>& c) {
    auto half = [](int doubled) { return std::to_string(doubled / 2) + (doubled % 2 != 0 ? ".5" : ""); };
    return c ? "(" + half(c->first) + ", " + half(c->second) + ")" : std::string("none");
  };
  struct Dialog {
    const char* name;
    std::function<void()> open;
    std::string title;
  };
  const std::vector<Dialog> dialogs = {
      {"the configuration dialog (Ctrl+C)", [&] { program.Key(main, "ctrl+c"); },
       "^Zarvane configuration options$"},
      {"Help, About",
       [&] { EXPECT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Down Down Return")); },
       "^Mirevant "},
      {"Help, Upgrade", [&] { EXPECT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Return")); },
       "^Zarvane upgrade information$"}};
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    d.open();
    const unsigned long dialog = program.WaitWindow(d.title);
    ASSERT_NE(dialog, 0u);
    // Within 2 px: each centre lies on a half pixel where a frame's width or height is odd.
    std::optional<std::pair<int, int>> window, centre;
    const bool centred = WaitUntil(
        [&] {
          window = doubledFrameCentre(main), centre = doubledFrameCentre(dialog);
          return window && centre && std::abs(centre->first - window->first) <= 4 &&
                 std::abs(centre->second - window->second) <= 4;
        },
        kSettleMs, 100);
    EXPECT_TRUE(centred) << "the dialog's frame centred at " << text(centre) << ", the window's at "
                         << text(window);
    program.KeyClosing(dialog, "Escape");
  }
}

}  // namespace
