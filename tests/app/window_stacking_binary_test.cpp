// The real program on a real X screen with a window manager: a box or dialog opened from a dialog, and a
// form the user opens, lie above every window of the program, and a form that took the stay-on-top flag
// from the report gives it back when the report closes; every minimise, into the tray or not, takes the
// open forms with the main window, and every restore brings back those it took, a modal dialog too,
// above them; every window shows the program's icon.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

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

constexpr uint32_t kBackground = 0xFF00FF;  // the vector map's background, shown by its colour box

// Until what the program or the X server did shows, at most the suite's bound. Each look runs X tools.
bool WaitFor(const std::function<bool()>& done, int boundMs = kStartBoundMs) {
  constexpr int kLookEveryMs = 50;
  return WaitUntil(done, boundMs, kLookEveryMs);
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
  // The storm-cell report, by its key.
  unsigned long OpenReport() const {
    Key(main_, "ctrl+t");
    return WaitWindow("^Zarvane TRAC report$");
  }
  const XSession& x() const { return x_; }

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
  // The window the window manager has taken on since the stacking order `before`, once it shows; 0 when none.
  unsigned long WaitNewWindow(const std::vector<unsigned long>& before) const {
    unsigned long id = 0;
    WaitFor([&] {
      for (unsigned long w : x_.StackingOrder())
        if (std::find(before.begin(), before.end(), w) == before.end() && Mapped(w)) id = w;
      return id != 0;
    });
    return id;
  }
  bool Managed(unsigned long w) const {
    const auto stack = x_.StackingOrder();
    return std::find(stack.begin(), stack.end(), w) != stack.end();
  }
  bool Mapped(unsigned long w) const {
    return x_.Command("xwininfo -id " + std::to_string(w)).find("IsViewable") != std::string::npos;
  }
  // The window stands straight on the root window, out of any frame.
  bool OnTheRoot(unsigned long w) const {
    const std::string tree = x_.Command("xwininfo -tree -id " + std::to_string(w));
    const size_t at = tree.find("Parent window id:");
    if (at == std::string::npos) return false;
    const size_t root = tree.find("(the root window)", at);
    return root != std::string::npos && root == tree.find('(', at);
  }
  // The window that has the focus, as the window manager announces it.
  unsigned long Active() const {
    const std::string out = x_.Command("xprop -root _NET_ACTIVE_WINDOW");
    const size_t at = out.find("# ");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at + 2), nullptr, 16);
  }
  // The window manager keeps it above the windows that do not stay on top.
  bool Above(unsigned long w) const {
    return x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
           std::string::npos;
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
  // A click that comes while a pop-up menu of the program still holds the pointer goes to the menu: it is
  // made again until the window has gone from the screen.
  void MinimiseByFrame(unsigned long w) const {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts && Mapped(w); ++attempt) {
      const zvtest::XWindowGeometry client = x_.Geometry(w);
      const std::vector<int> frame = x_.FrameExtents(w);  // left, right, top, bottom
      if (!client.valid || frame.size() != 4) return;
      x_.ClickOnScreen(client.x + client.width + frame[1] - 11 - 2 * 16, client.y - frame[2] / 2);
      if (WaitFor([&] { return !Mapped(w); }, kStartBoundMs / kAttempts)) return;
    }
  }

  // Keys to a window, focused first.
  void Key(unsigned long w, const std::string& keys) const {
    x_.Command("xdotool windowactivate --sync " + std::to_string(w));
    x_.TypeKeys(keys);
  }
  // Keys that close the window (a box answered, a form closed): done once the window manager has let it
  // go, and so has given the focus to another window.
  void KeyClosing(unsigned long w, const std::string& keys) const {
    Key(w, keys);
    EXPECT_TRUE(WaitFor([&] { return !Managed(w); })) << x_.Title(w) << " did not close";
  }
  // An item of a window's menu bar: Alt, then the keys that open its menu (the arrows along the bar and
  // Down), then, once the menu shows, the keys that reach the item and choose it. Keys that come before
  // the toolkit has taken the window as active go elsewhere or nowhere: they are sent again until the
  // menu shows.
  bool ChooseFromMenu(unsigned long w, const std::string& menuKeys, const std::string& itemKeys) const {
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      if (!MenuShown(x_)) {
        Key(w, "alt");
        x_.TypeKeys(menuKeys);
      }
      if (WaitFor([&] { return MenuShown(x_); }, kStartBoundMs / kAttempts)) {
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
  }
  // Types a path into an open file dialog and confirms it. The dialog's completer lists folders while it
  // reads them: a Return that meets its list takes the entry it offers (the file's folder, which the
  // dialog opens) instead of the path. The dialog then stands in the file's folder, and the name is typed
  // once more, as a user would.
  void Choose(const std::string& dialogTitle, const std::string& path) const {
    const unsigned long dialog = WaitWindow("^" + dialogTitle + "$");
    ASSERT_NE(dialog, 0u) << dialogTitle;
    std::string typed = path;
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      Type(dialog, typed);
      Key(dialog, "Return");
      if (WaitFor([&] { return !Mapped(dialog); }, kStartBoundMs / kAttempts) || !Mapped(dialog)) return;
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
// "Hide when minimized" on unless asked otherwise.
struct Fixtures {
  UserDirs dirs;
  std::filesystem::path files = dirs.root / "files";
  explicit Fixtures(bool hideWhenMinimised = true) {
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(dirs.Home());
    std::string cvm = zvtest::GoodCvm();
    const uint32_t bgr = (kBackground & 0xFF) << 16 | (kBackground & 0xFF00) | kBackground >> 16;
    std::memcpy(&cvm[80 + 3 * 4], &bgr, 4);  // the background's entry of the colour table
    zvtest::WriteFileBytes(files / "area.cvm", cvm);
    zvtest::WriteFileBytes(files / "wrong.bmp", zvtest::EncodeBmp(QImage(691, 691, QImage::Format_RGB32)));
    zvtest::WriteFileBytes(files / "bad.zrv", std::string(3000, 'q'));
    zvtest::WriteFileBytes(files / "empty.zrv", zvtest::ArchiveBytes({}));
    std::vector<StrikeRecord> day;
    for (uint32_t t = 36000; t < 36600; t += 5) day.push_back(zvtest::ArchiveRecord(t, 40, 200.0));
    zvtest::WriteFileBytes(files / "day.zrv", zvtest::ArchiveBytes(day));
    zvtest::WriteFileBytes(files / "bad.krn", std::string(sizeof(RangingKernelFile), '\0'));
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, dirs.Home().string());
    SetFieldText(cfg.VectorMapFile, (files / "area.cvm").string());
    SetFieldText(cfg.KernelFileName, (files / "gone.krn").string());
    EXPECT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
    RegistryStore reg(dirs.config / "Mirevant" / "ZarvaneVesk.reg");
    EXPECT_TRUE(reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MinSysTray", hideWhenMinimised ? 1 : 0));
  }
};

// The program started in such folders on a screen with a window manager and a tray host.
struct ScreenWithTray {
  XSession x{1280, 1024, true};
  std::unique_ptr<TrayHost> tray = std::make_unique<TrayHost>(x);
  Fixtures f;
  ProgramOnScreen program{x, f.dirs};

  explicit ScreenWithTray(bool hideWhenMinimised = true) : f(hideWhenMinimised) {}
  bool Start() { return x.Ok() && tray->Ok() && program.Start(1); }
};

// Windows of the program by the names the tests give them.
using NamedWindows = std::vector<std::pair<std::string, unsigned long>>;

// The main window and each form as the screen shows them. In the tray the main window is no managed
// window at all, once the window manager has given it back to the root window (a restore that came
// sooner would be placed by the frame the window manager takes away); a form closed is none either.
std::string States(const ProgramOnScreen& program, unsigned long main, const NamedWindows& forms) {
  auto state = [&](unsigned long w) {
    return program.Mapped(w) ? " shown" : program.Minimised(w) ? " minimised" : program.Managed(w) ? " hidden" : " gone";
  };
  std::string s = program.Managed(main) ? std::string("window") + state(main)
                  : program.OnTheRoot(main) ? "window in the tray"
                                            : "window leaving its frame";
  for (const auto& [name, w] : forms) s += ", " + name + state(w);
  return s;
}
// The states with the main window as given and every form in the same state, except those named apart.
std::string Expected(const std::string& window, const NamedWindows& forms, const std::string& each,
                     const std::map<std::string, std::string>& apart = {}) {
  std::string s = window;
  for (const auto& form : forms) s += ", " + form.first + " " + (apart.count(form.first) ? apart.at(form.first) : each);
  return s;
}

// The forms a user keeps open beside the main window, each opened by its key or menu item: the stay-on-top
// forms and one without a parent, the kernel editor, whose kernel file is not there.
NamedWindows OpenForms(const ProgramOnScreen& program) {
  const unsigned long main = program.Main();
  NamedWindows forms;
  auto opened = [&](const char* name, unsigned long w) {
    EXPECT_NE(w, 0u) << name;
    forms.emplace_back(name, w);
  };
  opened("report", program.OpenReport());
  program.Key(main, "ctrl+m");
  opened("Map setup", program.WaitWindow("^Map assignments"));
  program.Key(main, "ctrl+e");
  opened("vector map configuration", program.WaitWindow("^Vector map configuration$"));
  program.Key(main, "ctrl+c");
  opened("configuration", program.WaitWindow("^Zarvane configuration options$"));
  EXPECT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Down Down Return"));  // Help, About
  opened("about box", program.WaitWindow("^Mirevant "));
  EXPECT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));  // Options, Segmented ranging
  const unsigned long missing = program.WaitWindow("^Error$");
  EXPECT_NE(missing, 0u);
  if (missing != 0) program.KeyClosing(missing, "Return");
  opened("kernel editor", program.WaitWindow("^Segmented ranging correction kernel$"));
  return forms;
}

// The replay window with a day of strikes loaded, and its activity graph, added to the forms.
void OpenReplayWithItsGraph(const ProgramOnScreen& program, const Fixtures& f, NamedWindows& forms) {
  program.Key(program.Main(), "ctrl+r");
  const unsigned long rpl = program.WaitWindow("^Archive replay$");
  ASSERT_NE(rpl, 0u) << "replay window";
  forms.emplace_back("replay window", rpl);
  // Its open button: the activity graph shows while the file dialog is open, and closes once the day is
  // loaded. Then the graph's button, beside the file's name, shows it again.
  auto sorted = [&] {
    std::vector<unsigned long> stack = program.x().StackingOrder();
    std::sort(stack.begin(), stack.end());
    return stack;
  };
  const std::vector<unsigned long> before = sorted();
  program.Click(rpl, 9, 24);
  program.Choose("Load Zarvane archive", (f.files / "day.zrv").string());
  ASSERT_TRUE(WaitFor([&] { return sorted() == before; }));
  program.Click(rpl, 186, 24);
  const unsigned long graph = program.WaitNewWindow(before);
  ASSERT_NE(graph, 0u) << "activity graph";
  forms.emplace_back("activity graph", graph);
}

// A minimise and the restore after it, with the main window's state between.
struct MinimiseAndRestore {
  const char* name;
  std::function<void()> minimise, restore;
  const char* away;  // the main window minimised, or in the tray
};

// Every form open goes with the main window at the minimise and comes back with it at the restore.
void ExpectTheFormsGoAndComeBack(const ProgramOnScreen& program, const NamedWindows& forms,
                                 const MinimiseAndRestore& cycle) {
  auto states = [&] { return States(program, program.Main(), forms); };
  cycle.minimise();
  const std::string away = Expected(cycle.away, forms, "minimised");
  WaitFor([&] { return states() == away; });
  EXPECT_EQ(states(), away);
  cycle.restore();
  const std::string back = Expected("window shown", forms, "shown");
  WaitFor([&] { return states() == back; });
  EXPECT_EQ(states(), back);
}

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
    program.KeyClosing(box, "Return");
    program.KeyClosing(maps, "Escape");
  }
  {
    SCOPED_TRACE("Vector map configuration: a colour changed, Close, Yes");
    program.Key(main, "ctrl+e");
    const unsigned long vconfig = program.WaitWindow("^Vector map configuration$");
    ASSERT_NE(vconfig, 0u);
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitFor([&] { return program.FindColour(vconfig, kBackground, bx, by); }));
    program.Click(vconfig, bx, by);
    const unsigned long colour = program.WaitWindow("^Select Colou?r$");
    ASSERT_NE(colour, 0u);
    EXPECT_TRUE(program.OnTop(colour));
    program.KeyClosing(colour, "Return");
    program.Key(vconfig, "alt+c");  // Close
    const unsigned long first = program.WaitWindow("^Confirm$");
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(program.OnTop(first));
    program.Key(first, "Return");  // Yes
    const unsigned long second = program.WaitWindow("^Confirm$", first);
    ASSERT_NE(second, 0u) << "the save's question";
    EXPECT_TRUE(program.OnTop(second));
    program.KeyClosing(second, "Escape");  // No: the map file stays as it is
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
    program.KeyClosing(colour, "Escape");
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
      program.KeyClosing(box, "Return");
    }
  }
  {
    SCOPED_TRACE("the kernel editor's boxes");
    // Options, its third item: "Segmented ranging". The named kernel file is not there.
    ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
    const unsigned long missing = program.WaitWindow("^Error$");
    ASSERT_NE(missing, 0u);
    EXPECT_TRUE(program.OnTop(missing));
    program.KeyClosing(missing, "Return");
    const unsigned long rcm = program.WaitWindow("^Segmented ranging correction kernel$");
    ASSERT_NE(rcm, 0u);
    ASSERT_TRUE(program.ChooseFromMenu(rcm, "Down", "Return"));  // Operation, Load kernel
    program.Choose("Load ranging kernel", (f.files / "bad.krn").string());
    const unsigned long refused = program.WaitWindow("^Error$", missing);
    ASSERT_NE(refused, 0u);
    EXPECT_TRUE(program.OnTop(refused));
    program.KeyClosing(refused, "Return");
  }
}

TEST(WindowStackingProgram, EveryMinimiseIntoTheTrayTakesTheOpenFormsAndEveryRestoreBringsThemBack) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const NamedWindows forms = OpenForms(program);
  ASSERT_EQ(std::count_if(forms.begin(), forms.end(), [](const auto& form) { return form.second != 0; }), 6);

  // Where the user puts the window, away from the place the program chose.
  const zvtest::XWindowGeometry chosen = x.Geometry(main);
  x.Command("xdotool windowmove " + std::to_string(main) + " 30 50");
  ASSERT_TRUE(WaitFor([&] {
    const zvtest::XWindowGeometry g = x.Geometry(main);
    return g.valid && (g.x != chosen.x || g.y != chosen.y);
  }));
  const zvtest::XWindowGeometry place = x.Geometry(main);

  const std::string id = std::to_string(main);
  const std::vector<MinimiseAndRestore> cycles = {
      {"the frame's minimise button, a double click on the tray icon", [&] { program.MinimiseByFrame(main); },
       [&] { tray.DoubleClickIcon(); }, "window in the tray"},
      {"xdotool windowminimize, the tray menu's Restore", [&] { x.Command("xdotool windowminimize " + id); },
       [&] { EXPECT_TRUE(tray.ChooseFromMenu("Down Return")); }, "window in the tray"},
      {"the frame's minimise button, a second start (the routine of the tray's Restore)",
       [&] { program.MinimiseByFrame(main); }, [&] { EXPECT_EQ(program.StartSecond(), 0); }, "window in the tray"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
    WaitFor([&] {
      const zvtest::XWindowGeometry g = x.Geometry(main);
      return g.x == place.x && g.y == place.y;
    });
    const zvtest::XWindowGeometry restored = x.Geometry(main);
    EXPECT_EQ(restored.x, place.x) << "the window comes back where the user put it";
    EXPECT_EQ(restored.y, place.y);
  }

  {
    SCOPED_TRACE("forms minimised on their own before the window goes into the tray stay minimised");
    const std::map<std::string, std::string> own = {{"report", "minimised"}, {"about box", "minimised"}};
    for (const auto& [name, w] : forms)
      if (own.count(name)) x.Command("xdotool windowminimize --sync " + std::to_string(w));
    auto states = [&] { return States(program, main, forms); };
    const std::string alone = Expected("window shown", forms, "shown", own);
    ASSERT_TRUE(WaitFor([&] { return states() == alone; })) << states();
    program.MinimiseByFrame(main);
    const std::string inTray = Expected("window in the tray", forms, "minimised");
    WaitFor([&] { return states() == inTray; });
    EXPECT_EQ(states(), inTray);
    tray.DoubleClickIcon();
    WaitFor([&] { return states() == alone; });
    EXPECT_EQ(states(), alone);
  }
  const unsigned long report = forms.front().second;
  program.Key(main, "ctrl+t");
  EXPECT_TRUE(WaitFor([&] { return program.Mapped(report) && !program.Minimised(report); }))
      << "the menu's key shows the minimised report normal";
}

TEST(WindowStackingProgram, AModalDialogOpenAtAMinimiseIntoTheTrayComesBackAboveItsFormsByTheTray) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long report = program.OpenReport();
  ASSERT_NE(report, 0u);
  // The configuration dialog, its Strike symbols page, and the page's Color button, where the page's
  // layout puts them: the modal colour dialog.
  program.Key(main, "ctrl+c");
  const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
  ASSERT_NE(config, 0u);
  program.Click(config, 259, 20);
  program.Click(config, 136, 185);
  const unsigned long colour = program.WaitWindow("^Select Colou?r$");
  ASSERT_NE(colour, 0u);
  // The window manager is done with the new dialog once it has given it the focus.
  ASSERT_TRUE(WaitFor([&] { return program.Active() == colour; }));
  const NamedWindows forms = {{"report", report}, {"configuration", config}, {"colour dialog", colour}};
  const std::vector<MinimiseAndRestore> cycles = {
      {"a double click on the tray icon", [&] { program.MinimiseByFrame(main); }, [&] { tray.DoubleClickIcon(); },
       "window in the tray"},
      {"the tray menu's Restore", [&] { program.MinimiseByFrame(main); },
       [&] { EXPECT_TRUE(tray.ChooseFromMenu("Down Return")); }, "window in the tray"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
    WaitFor([&] { return program.OnTop(colour, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(colour, tray.Panel())) << "the modal dialog above the forms it blocks";
  }
  // The dialog answered, the configuration dialog takes the keyboard again.
  program.KeyClosing(colour, "Escape");
  program.KeyClosing(config, "Escape");
}

TEST(WindowStackingProgram, EveryMinimiseOutsideTheTrayTakesTheOpenFormsAndTheRestoreBringsThemBack) {
  ScreenWithTray s(false);  // "Hide when minimized" off
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  NamedWindows forms = OpenForms(program);
  OpenReplayWithItsGraph(program, s.f, forms);
  ASSERT_EQ(std::count_if(forms.begin(), forms.end(), [](const auto& form) { return form.second != 0; }), 8);
  const std::string id = std::to_string(main);
  const std::vector<MinimiseAndRestore> cycles = {
      {"xdotool windowminimize, the window activated (as from its task bar entry)",
       [&] { x.Command("xdotool windowminimize " + id); }, [&] { x.Command("xdotool windowactivate " + id); },
       "window minimised"},
      {"the frame's minimise button, a second start", [&] { program.MinimiseByFrame(main); },
       [&] { EXPECT_EQ(program.StartSecond(), 0); }, "window minimised"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
  }
}

// "Hide when minimized", the fifth item from the bottom of the first menu: the tray's icon comes or goes.
void HideWhenMinimized(const ProgramOnScreen& program, const TrayHost& tray, bool on) {
  EXPECT_TRUE(program.ChooseFromMenu(program.Main(), "Down", "Up Up Up Up Up Return"));
  EXPECT_TRUE(WaitFor([&] { return (tray.Icon() != 0) == on; }));
}

// A minimise without the tray after the tray was in use, "Hide when minimized" on at the start. The
// window manager then has forgotten which forms belong to the main window.
struct AfterTheTray {
  const char* name;
  // What the user does first: a cycle through the tray, the menu item, the tray host closed.
  std::function<void(const ProgramOnScreen& program, std::unique_ptr<TrayHost>& tray)> before;
};

void PrintTo(const AfterTheTray& c, std::ostream* out) { *out << c.name; }

class MinimiseWithoutTheTray : public testing::TestWithParam<AfterTheTray> {};

TEST_P(MinimiseWithoutTheTray, TakesTheOpenFormsWithTheWindowAndTheRestoreBringsThemBack) {
  ScreenWithTray s;
  ASSERT_TRUE(s.Start());
  const NamedWindows forms = OpenForms(s.program);
  ASSERT_EQ(std::count_if(forms.begin(), forms.end(), [](const auto& form) { return form.second != 0; }), 6);
  GetParam().before(s.program, s.tray);
  const std::string id = std::to_string(s.program.Main());
  ExpectTheFormsGoAndComeBack(s.program, forms,
                              {"xdotool windowminimize, the window activated",
                               [&] { s.x.Command("xdotool windowminimize " + id); },
                               [&] { s.x.Command("xdotool windowactivate " + id); }, "window minimised"});
}

INSTANTIATE_TEST_SUITE_P(
    WindowStackingProgram, MinimiseWithoutTheTray,
    testing::Values(AfterTheTray{"HideWhenMinimizedTurnedOffAfterATrayCycle",
                                 [](const ProgramOnScreen& program, std::unique_ptr<TrayHost>& tray) {
                                   const unsigned long main = program.Main();
                                   ExpectTheFormsGoAndComeBack(
                                       program, {},
                                       {"a tray cycle", [&] { program.MinimiseByFrame(main); },
                                        [&] { tray->DoubleClickIcon(); }, "window in the tray"});
                                   HideWhenMinimized(program, *tray, false);
                                 }},
                    AfterTheTray{"TheTrayHostClosedWhileTheProgramRuns",
                                 [](const ProgramOnScreen&, std::unique_ptr<TrayHost>& tray) { tray.reset(); }}),
    [](const testing::TestParamInfo<AfterTheTray>& info) { return std::string(info.param.name); });

TEST(WindowStackingProgram, AFormTheUserOpensShowsAboveTheStormCellReport) {
  ScreenWithTray s;
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long report = program.OpenReport();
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
         program.KeyClosing(missing, "Return");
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
    // Gone from the window manager's list, it has also given the focus to another window: the next key
    // goes to the main window, not to the window the focus falls back to.
    program.KeyClosing(form, "Escape");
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
    program.KeyClosing(maps, "Escape");
  }
  {
    SCOPED_TRACE("the report closed, a form opened above it no longer stays on top");
    program.Key(main, "ctrl+c");
    const unsigned long form = program.WaitWindow(config);
    ASSERT_NE(form, 0u);
    EXPECT_TRUE(WaitFor([&] { return program.Above(form); })) << "above the report";
    program.KeyClosing(report, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !program.Above(form); }));
    // A window of another program that the user raises lies above it.
    const pid_t other = x.StartOnDisplay({"xmessage", "another program"});
    const unsigned long otherWindow = program.WaitWindow("^xmessage$");
    ASSERT_NE(otherWindow, 0u);
    x.Command("xdotool windowactivate --sync " + std::to_string(otherWindow));
    WaitFor([&] { return program.OnTop(otherWindow, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(otherWindow, tray.Panel()));
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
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
  program.KeyClosing(missing, "Return");
  opened("Segmented ranging correction kernel");
  // Help, the fourth menu, its third item: the upgrade information.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Return"));
  opened("Zarvane upgrade information");
  // And a form made with the main window as its parent.
  program.Key(main, "ctrl+t");
  opened("Zarvane TRAC report");
}

}  // namespace
