// The real program on a real X screen with a window manager: a box or dialog opened from a dialog, and a
// form the user opens, lie above every window of the program; every minimise into the tray takes the
// open forms with the main window, and every restore brings them back with it; every window shows the
// program's icon.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/config_file.h"
#include "core/config_key.h"
#include "core/ranging_kernel.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/vector_map_bytes.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

constexpr int kWaitMs = 30000;
constexpr uint32_t kBackground = 0xFF00FF;  // the vector map's background, shown by its colour box

bool WaitFor(const std::function<bool()>& done, int boundMs = kWaitMs) {
  for (int waited = 0; waited <= boundMs; waited += 50) {
    if (done()) return true;
    usleep(50000);
  }
  return false;
}

// The program's windows by the name the program gives them: those straight on the root (parent 0), or
// anywhere below a window.
std::vector<unsigned long> ProgramWindowsIn(const XSession& x, unsigned long parent) {
  const std::string of = parent == 0 ? "-root -children" : "-tree -id " + std::to_string(parent);
  std::istringstream tree(x.Command("xwininfo " + of));
  std::vector<unsigned long> found;
  std::string line;
  while (std::getline(tree, line)) {
    const size_t id = line.find("0x");
    if (id != std::string::npos && line.find("\"ZarvaneVesk\":") != std::string::npos)
      found.push_back(std::stoul(line.substr(id), nullptr, 16));
  }
  return found;
}

// A pop-up menu of the program shows: the program's only window straight on the root is a pop-up menu,
// the window manager frames the others.
bool MenuShown(const XSession& x) {
  for (unsigned long w : ProgramWindowsIn(x, 0))
    if (x.Command("xwininfo -id " + std::to_string(w)).find("IsViewable") != std::string::npos) return true;
  return false;
}

// The program started on the X screen in its own folders, and what a user does to it there.
class ProgramOnScreen {
 public:
  ProgramOnScreen(const XSession& x, const UserDirs& dirs) : x_(x), dirs_(dirs) {}
  ~ProgramOnScreen() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);  // closes an open box too
    if (WaitExit(pid_, kStartBoundMs) < 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, kStartBoundMs);
    }
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env = x_.Environment();
    env["XDG_CONFIG_HOME"] = dirs_.config.string();
    env["XDG_DATA_HOME"] = dirs_.data.string();
    env["XDG_RUNTIME_DIR"] = dirs_.runtime.string();
    env["HOME"] = dirs_.root.string();
    return env;
  }

  // Started with its log; ready once the splash has closed itself, which only the running loop does.
  // Windows of other programs on the screen (a tray host) are counted in others.
  bool Start(size_t others = 0) {
    pid_ = Spawn(Environment(), {"-debug"}, (dirs_.root / "program.err").string());
    if (pid_ <= 0) return false;
    WaitUntilItCatchesSignals(pid_);
    if (!WaitForLogLine(dirs_, "All subsystems ready to go", kStartBoundMs)) return false;
    main_ = 0;
    WaitFor([&] {
      main_ = Find("^Zarvane Vesk$");
      return main_ != 0 && Mapped(main_) && x_.StackingOrder().size() == 1 + others;
    }, kStartBoundMs);
    return main_ != 0 && x_.StackingOrder().size() == 1 + others;
  }

  // A second start on the same folders asks this one to show itself and quits.
  int StartSecond() const {
    pid_t second = Spawn(Environment(), {"-nosplash"});
    int rc = WaitExit(second, kStartBoundMs);
    if (rc < 0) kill(second, SIGKILL);
    return rc;
  }

  unsigned long Main() const { return main_; }

  // The newest managed window whose title matches the pattern (an extended regular expression).
  unsigned long Find(const std::string& pattern) const {
    std::istringstream ids(x_.Command("xdotool search --name '" + pattern + "'"));
    unsigned long id = 0, newest = 0;
    const auto stack = x_.StackingOrder();
    while (ids >> id)
      if (std::find(stack.begin(), stack.end(), id) != stack.end()) newest = std::max(newest, id);
    return newest;
  }
  unsigned long WaitWindow(const std::string& pattern, unsigned long other = 0) const {
    unsigned long id = 0;
    WaitFor([&] { return (id = Find(pattern)) != 0 && id != other && Mapped(id); });
    return id;
  }
  bool Managed(unsigned long w) const {
    const auto stack = x_.StackingOrder();
    return std::find(stack.begin(), stack.end(), w) != stack.end();
  }
  bool Mapped(unsigned long w) const {
    return x_.Command("xwininfo -id " + std::to_string(w)).find("IsViewable") != std::string::npos;
  }
  bool Minimised(unsigned long w) const {
    return x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") !=
           std::string::npos;
  }

  // The icon the window gives the window manager (_NET_WM_ICON: sizes and pixels), empty when none.
  std::string Icon(unsigned long w) const {
    const std::string out = x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_ICON");
    const size_t at = out.find(" = ");
    return at == std::string::npos ? std::string() : out.substr(at + 3);
  }

  // The frame's minimise button, clicked: openbox's default theme puts it third from the right of the
  // title bar, the buttons 16 px apart and the close button's centre 11 px inside the frame's right edge.
  void MinimiseByFrame(unsigned long w) const {
    const zvtest::XWindowGeometry client = x_.Geometry(w);
    const std::vector<int> frame = x_.FrameExtents(w);  // left, right, top, bottom
    if (!client.valid || frame.size() != 4) return;
    x_.ClickOnScreen(client.x + client.width + frame[1] - 11 - 2 * 16, client.y - frame[2] / 2);
  }

  // Keys to a window, focused first.
  void Key(unsigned long w, const std::string& keys) const {
    x_.Command("xdotool windowactivate --sync " + std::to_string(w));
    x_.TypeKeys(keys);
    usleep(300000);
  }
  // An item of a window's menu bar: Alt, then the keys that open its menu (the arrows along the bar and
  // Down), then, once the menu shows, the keys that reach the item and choose it. Keys that come before
  // the toolkit has taken the window as active go elsewhere or nowhere: they are sent again until the
  // menu shows.
  bool ChooseFromMenu(unsigned long w, const std::string& menuKeys, const std::string& itemKeys) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!MenuShown(x_)) {
        Key(w, "alt");
        x_.TypeKeys(menuKeys);
      }
      if (WaitFor([&] { return MenuShown(x_); }, 8000)) {
        x_.TypeKeys(itemKeys);
        return true;
      }
    }
    return false;
  }
  void Type(unsigned long w, const std::string& text) const {
    x_.Command("xdotool windowactivate --sync " + std::to_string(w));
    x_.TypeText(text);
  }
  void Click(unsigned long w, int x, int y, int button = 1) const {
    x_.Command("xdotool windowactivate --sync " + std::to_string(w));
    x_.ClickAt(w, x, y, button);
    usleep(300000);
  }
  // Types a path into an open file dialog and confirms it. The dialog's completer lists folders while it
  // reads them: a Return that meets its list takes the entry it offers (the file's folder, which the
  // dialog opens) instead of the path. The dialog then stands in the file's folder, and the name is typed
  // once more, as a user would.
  void Choose(const std::string& dialogTitle, const std::string& path) const {
    const unsigned long dialog = WaitWindow("^" + dialogTitle + "$");
    ASSERT_NE(dialog, 0u) << dialogTitle;
    std::string typed = path;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Type(dialog, typed);
      Key(dialog, "Return");
      if (WaitFor([&] { return !Mapped(dialog); }, 5000) || !Mapped(dialog)) return;
      Key(dialog, "ctrl+a");
      typed = std::filesystem::path(path).filename().string();
    }
    FAIL() << dialogTitle << " did not take " << path;
  }

  // The window is the top of the window manager's stacking order: above every window of the program.
  // Another program's window (a tray host's panel) does not count.
  testing::AssertionResult OnTop(unsigned long w, unsigned long otherProgram = 0) const {
    auto stack = x_.StackingOrder();
    stack.erase(std::remove(stack.begin(), stack.end(), otherProgram), stack.end());
    if (!stack.empty() && stack.back() == w) return testing::AssertionSuccess();
    std::string order;
    for (unsigned long id : stack) order += "\n  \"" + x_.Title(id) + "\"";
    return testing::AssertionFailure() << "\"" << x_.Title(w) << "\" is not on top; bottom to top:" << order;
  }

  // Where the pixel of the colour lies in the window (client coordinates), read from its picture.
  bool FindColour(unsigned long w, uint32_t rgb, int& px, int& py) const {
    const auto file = dirs_.root / "window.ppm";
    x_.Command("import -window " + std::to_string(w) + " -depth 8 " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || depth != 255) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        if ((uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) == rgb) {
          px = x + 4;  // inside the box, past its frame
          py = y + 4;
          return true;
        }
      }
    return false;
  }

 private:
  const XSession& x_;
  const UserDirs& dirs_;
  pid_t pid_ = -1;
  unsigned long main_ = 0;
};

// A tray host on the screen, for the icon of "Hide when minimized".
class TrayHost {
 public:
  explicit TrayHost(const XSession& x) : x_(x) {
    pid_ = x.StartOnDisplay({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100",
                             "--heighttype", "pixel", "--height", "24"});
    ok_ = pid_ > 0 && WaitFor([&] { return x.StackingOrder().size() == 1; });
    if (ok_) panel_ = x.StackingOrder().front();
  }
  ~TrayHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Ok() const { return ok_; }
  unsigned long Panel() const { return panel_; }

  // The program's icon: the window the panel holds under the program's name, 0 until it is there.
  unsigned long Icon() const {
    const auto icons = ProgramWindowsIn(x_, panel_);
    return icons.empty() ? 0 : icons.front();
  }
  // A double click on the icon, as a user restores the program.
  void DoubleClickIcon() const {
    unsigned long icon = 0;
    if (WaitFor([&] { return (icon = Icon()) != 0; })) x_.DoubleClickAt(icon, 11, 11);
  }
  // The icon's menu by its right button, and the item the arrow keys reach, chosen once the menu shows.
  // The program's only window straight on the root is a pop-up menu: the window manager frames the others.
  bool ChooseFromMenu(const std::string& keys) const {
    unsigned long icon = 0;
    if (!WaitFor([&] { return (icon = Icon()) != 0; })) return false;
    x_.ClickAt(icon, 11, 11, 3);
    const bool shown = WaitFor([&] { return MenuShown(x_); });
    if (shown) x_.TypeKeys(keys);
    return shown;
  }

 private:
  const XSession& x_;
  pid_t pid_ = -1;
  bool ok_ = false;
  unsigned long panel_ = 0;
};

// Folders with a configuration that loads a vector map and names a kernel file that is not there, and
// "Hide when minimized" on.
struct Fixtures {
  UserDirs dirs;
  std::filesystem::path files = dirs.root / "files";
  Fixtures() {
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(dirs.Home());
    std::string cvm = zvtest::GoodCvm();
    const uint32_t bgr = (kBackground & 0xFF) << 16 | (kBackground & 0xFF00) | kBackground >> 16;
    std::memcpy(&cvm[80 + 3 * 4], &bgr, 4);  // the background's entry of the colour table
    zvtest::WriteFileBytes(files / "area.cvm", cvm);
    zvtest::WriteFileBytes(files / "wrong.bmp", zvtest::EncodeBmp(QImage(691, 691, QImage::Format_RGB32)));
    zvtest::WriteFileBytes(files / "bad.zrv", std::string(3000, 'q'));
    zvtest::WriteFileBytes(files / "empty.zrv", zvtest::ArchiveBytes({}));
    zvtest::WriteFileBytes(files / "bad.krn", std::string(sizeof(RangingKernelFile), '\0'));
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, dirs.Home().string());
    SetFieldText(cfg.VectorMapFile, (files / "area.cvm").string());
    SetFieldText(cfg.KernelFileName, (files / "gone.krn").string());
    EXPECT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
    RegistryStore reg(dirs.config / "Mirevant" / "ZarvaneVesk.reg");
    EXPECT_TRUE(reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MinSysTray", 1));
  }
};

TEST(WindowStackingProgram, BoxesOpenedFromDialogsLieAboveEveryWindowOfTheProgram) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  Fixtures f;
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start());
  const unsigned long main = program.Main();
  {
    SCOPED_TRACE("Map setup, a custom map of the wrong width");
    program.Key(main, "ctrl+m");
    const unsigned long maps = program.WaitWindow("^Map assignments");
    ASSERT_NE(maps, 0u);
    program.Key(maps, "Tab Tab Tab Tab space");  // from the custom map's path to its Load button
    program.Choose("Load Bitmap or JPeg image", (f.files / "wrong.bmp").string());
    const unsigned long box = program.WaitWindow("^Error$");
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(program.OnTop(box));
    program.Key(box, "Return");
    program.Key(maps, "Escape");
  }
  {
    SCOPED_TRACE("Vector map configuration: a colour changed, Close, Yes");
    program.Key(main, "ctrl+e");
    const unsigned long vconfig = program.WaitWindow("^Vector map configuration$");
    ASSERT_NE(vconfig, 0u);
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitFor([&] { return program.FindColour(vconfig, kBackground, bx, by); }, 5000));
    program.Click(vconfig, bx, by);
    const unsigned long colour = program.WaitWindow("^Select Colou?r$");
    ASSERT_NE(colour, 0u);
    EXPECT_TRUE(program.OnTop(colour));
    program.Key(colour, "Return");
    program.Key(vconfig, "alt+c");  // Close
    const unsigned long first = program.WaitWindow("^Confirm$");
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(program.OnTop(first));
    program.Key(first, "Return");  // Yes
    const unsigned long second = program.WaitWindow("^Confirm$", first);
    ASSERT_NE(second, 0u) << "the save's question";
    EXPECT_TRUE(program.OnTop(second));
    program.Key(second, "Escape");  // No: the map file stays as it is
  }
  {
    SCOPED_TRACE("the storm-cell report open, the map's pop-up menu, Azimuth lines");
    program.Key(main, "ctrl+t");
    ASSERT_NE(program.WaitWindow("^Zarvane TRAC report$"), 0u);
    program.Click(main, 60, 80, 3);
    ASSERT_TRUE(WaitFor([&] { return MenuShown(x); }));
    x.TypeKeys("Down Down Return");
    const unsigned long colour = program.WaitWindow("^Select Colou?r$");
    ASSERT_NE(colour, 0u);
    EXPECT_TRUE(program.OnTop(colour));
    program.Key(colour, "Escape");
  }
  {
    SCOPED_TRACE("the replay window's boxes after its open dialog");
    program.Key(main, "ctrl+r");
    const unsigned long rpl = program.WaitWindow("^Archive replay$");
    ASSERT_NE(rpl, 0u);
    for (const char* file : {"bad.zrv", "empty.zrv"}) {
      SCOPED_TRACE(file);
      program.Click(rpl, 9, 24);
      program.Choose("Load Zarvane archive", (f.files / file).string());
      const unsigned long box = program.WaitWindow("^Replay$");
      ASSERT_NE(box, 0u);
      EXPECT_TRUE(program.OnTop(box));
      program.Key(box, "Return");
      WaitFor([&] { return !program.Mapped(box); });
    }
  }
  {
    SCOPED_TRACE("the kernel editor's boxes");
    // Options, its third item: "Segmented ranging". The named kernel file is not there.
    ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
    const unsigned long missing = program.WaitWindow("^Error$");
    ASSERT_NE(missing, 0u);
    EXPECT_TRUE(program.OnTop(missing));
    program.Key(missing, "Return");
    const unsigned long rcm = program.WaitWindow("^Segmented ranging correction kernel$");
    ASSERT_NE(rcm, 0u);
    ASSERT_TRUE(program.ChooseFromMenu(rcm, "Down", "Return"));  // Operation, Load kernel
    program.Choose("Load ranging kernel", (f.files / "bad.krn").string());
    const unsigned long refused = program.WaitWindow("^Error$", missing);
    ASSERT_NE(refused, 0u);
    EXPECT_TRUE(program.OnTop(refused));
    program.Key(refused, "Return");
  }
}

TEST(WindowStackingProgram, EveryMinimiseIntoTheTrayTakesTheOpenFormsAndEveryRestoreBringsThemBack) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  TrayHost tray(x);
  ASSERT_TRUE(tray.Ok());
  Fixtures f;  // "Hide when minimized" is on
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start(1));
  const unsigned long main = program.Main();
  // The stay-on-top forms a user keeps open, each by its key or menu item.
  std::vector<std::pair<std::string, unsigned long>> forms;
  auto opened = [&](const char* name, const std::string& title) {
    const unsigned long w = program.WaitWindow(title);
    EXPECT_NE(w, 0u) << name;
    forms.emplace_back(name, w);
  };
  program.Key(main, "ctrl+t");
  opened("report", "^Zarvane TRAC report$");
  program.Key(main, "ctrl+m");
  opened("Map setup", "^Map assignments");
  program.Key(main, "ctrl+e");
  opened("vector map configuration", "^Vector map configuration$");
  ASSERT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Down Down Return"));  // Help, About
  opened("about box", "^Mirevant ");
  // Options, Segmented ranging: its kernel file is not there.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
  const unsigned long missing = program.WaitWindow("^Error$");
  ASSERT_NE(missing, 0u);
  program.Key(missing, "Return");
  opened("kernel editor", "^Segmented ranging correction kernel$");
  ASSERT_EQ(std::count_if(forms.begin(), forms.end(), [](const auto& form) { return form.second != 0; }), 5);

  // Where the user puts the window, away from the place the program chose.
  const zvtest::XWindowGeometry chosen = x.Geometry(main);
  x.Command("xdotool windowmove " + std::to_string(main) + " 30 50");
  ASSERT_TRUE(WaitFor([&] {
    const zvtest::XWindowGeometry g = x.Geometry(main);
    return g.valid && (g.x != chosen.x || g.y != chosen.y);
  }));
  const zvtest::XWindowGeometry place = x.Geometry(main);

  // The main window (in the tray it is no managed window at all) and each form as the screen shows them.
  auto states = [&] {
    std::string s = !program.Managed(main) ? "window in the tray" : program.Mapped(main) ? "window shown" : "window minimised";
    for (const auto& [name, w] : forms) s += ", " + name + (program.Mapped(w) ? " shown" : " hidden");
    return s;
  };
  auto all = [&](const char* window, const char* each) {
    std::string s = window;
    for (const auto& form : forms) s += ", " + form.first + " " + each;
    return s;
  };
  const std::string id = std::to_string(main);
  struct Cycle {
    const char* name;
    std::function<void()> minimise, restore;
  };
  const std::vector<Cycle> cycles = {
      {"the frame's minimise button, a double click on the tray icon", [&] { program.MinimiseByFrame(main); },
       [&] { tray.DoubleClickIcon(); }},
      {"xdotool windowminimize, the tray menu's Restore", [&] { x.Command("xdotool windowminimize " + id); },
       [&] { EXPECT_TRUE(tray.ChooseFromMenu("Down Return")); }},
      {"the frame's minimise button, a second start (the routine of the tray's Restore)",
       [&] { program.MinimiseByFrame(main); }, [&] { EXPECT_EQ(program.StartSecond(), 0); }}};
  for (const Cycle& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    cycle.minimise();
    const std::string inTray = all("window in the tray", "hidden");
    WaitFor([&] { return states() == inTray; });
    EXPECT_EQ(states(), inTray);
    cycle.restore();
    const std::string back = all("window shown", "shown");
    WaitFor([&] { return states() == back; });
    EXPECT_EQ(states(), back);
    WaitFor([&] {
      const zvtest::XWindowGeometry g = x.Geometry(main);
      return g.x == place.x && g.y == place.y;
    });
    const zvtest::XWindowGeometry restored = x.Geometry(main);
    EXPECT_EQ(restored.x, place.x) << "the window comes back where the user put it";
    EXPECT_EQ(restored.y, place.y);
  }

  const unsigned long report = forms.front().second;
  x.Command("xdotool windowminimize --sync " + std::to_string(report));
  ASSERT_TRUE(WaitFor([&] { return program.Minimised(report); }));
  program.Key(main, "ctrl+t");
  EXPECT_TRUE(WaitFor([&] { return program.Mapped(report) && !program.Minimised(report); }))
      << "the menu's key shows the minimised report normal";
}

TEST(WindowStackingProgram, AFormTheUserOpensShowsAboveTheStormCellReport) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  TrayHost tray(x);
  ASSERT_TRUE(tray.Ok());
  Fixtures f;
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start(1));
  const unsigned long main = program.Main();
  program.Key(main, "ctrl+t");
  const unsigned long report = program.WaitWindow("^Zarvane TRAC report$");
  ASSERT_NE(report, 0u);

  auto key = [&](std::string keys) { return [&program, main, keys] { program.Key(main, keys); }; };
  auto menu = [&](std::string menuKeys, std::string itemKeys) {
    return [&program, main, menuKeys, itemKeys] { EXPECT_TRUE(program.ChooseFromMenu(main, menuKeys, itemKeys)); };
  };
  auto trayMenu = [&](std::string keys) { return [&tray, keys] { EXPECT_TRUE(tray.ChooseFromMenu(keys)); }; };
  const std::string config = "^Zarvane configuration options$";
  struct Opening {
    const char* item;
    std::function<void()> open;
    std::string title;
  };
  const std::vector<Opening> openings = {
      {"Zarvane, Map setup (Ctrl+M)", key("ctrl+m"), "^Map assignments"},
      {"Zarvane, Vector map configuration (Ctrl+E)", key("ctrl+e"), "^Vector map configuration$"},
      {"Zarvane, Replay (Ctrl+R)", key("ctrl+r"), "^Archive replay$"},
      {"Zarvane, Startup delay period", menu("Down", "Up Up Return"), "^Startup delay$"},
      {"Options, Configuration (Ctrl+C)", key("ctrl+c"), config},
      {"Options, Segmented ranging",
       [&] {
         menu("Right Down", "Down Down Return")();
         const unsigned long missing = program.WaitWindow("^Error$");  // its kernel file is not there
         ASSERT_NE(missing, 0u);
         program.Key(missing, "Return");
       },
       "^Segmented ranging correction kernel$"},
      {"Options, Ranging adjustments (Ctrl+Z)", key("ctrl+z"), config},
      {"Trend graph, its settings (Ctrl+G)", key("ctrl+g"), config},
      {"Help, Upgrade", menu("Left Down", "Down Down Return"), "^Zarvane upgrade information$"},
      {"Help, About", menu("Left Down", "Down Down Down Down Return"), "^Mirevant "},
      {"the tray menu's Configuration", trayMenu("Down Down Return"), config}};
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.item);
    o.open();
    const unsigned long form = program.WaitWindow(o.title);
    ASSERT_NE(form, 0u);
    WaitFor([&] { return program.OnTop(form, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(form, tray.Panel()));
    program.Key(form, "Escape");
    // Gone from the window manager's list, it has also given the focus to another window: the next key
    // goes to the main window, not to the window the focus falls back to.
    EXPECT_TRUE(WaitFor([&] { return !program.Managed(form); }));
  }
  {
    SCOPED_TRACE("the tray menu's TRAC Report, Map setup over the report");
    program.Key(main, "ctrl+m");
    const unsigned long maps = program.WaitWindow("^Map assignments");
    ASSERT_NE(maps, 0u);
    ASSERT_TRUE(WaitFor([&] { return program.OnTop(maps, tray.Panel()); }));
    EXPECT_TRUE(tray.ChooseFromMenu("Down Down Down Down Return"));
    WaitFor([&] { return program.OnTop(report, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(report, tray.Panel()));
  }
}

TEST(WindowStackingProgram, EveryWindowShowsTheProgramsIcon) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  Fixtures f;
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start());
  const unsigned long main = program.Main();
  const std::string icon = program.Icon(main);
  ASSERT_FALSE(icon.empty()) << "the main window's icon";
  // The window of the title, once opened, gives the window manager the main window's icon.
  auto opened = [&](const std::string& title) {
    const unsigned long w = program.WaitWindow("^" + title + "$");
    EXPECT_NE(w, 0u) << title << " did not open";
    const std::string own = w != 0 ? program.Icon(w) : icon;
    EXPECT_TRUE(own == icon) << title << (own.empty() ? " shows no icon" : " shows another icon");
    return w;
  };
  program.Key(main, "ctrl+r");
  const unsigned long rpl = opened("Archive replay");
  ASSERT_NE(rpl, 0u);
  program.Click(rpl, 186, 9);  // the set-up button, at the window's right
  opened("Replay setup");
  // Options, its third item: "Segmented ranging". The named kernel file is not there.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
  const unsigned long missing = program.WaitWindow("^Error$");
  ASSERT_NE(missing, 0u);
  program.Key(missing, "Return");
  opened("Segmented ranging correction kernel");
  // Help, the fourth menu, its third item: the upgrade information.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Return"));
  opened("Zarvane upgrade information");
  // And a form made with the main window as its parent.
  program.Key(main, "ctrl+t");
  opened("Zarvane TRAC report");
}

}  // namespace
