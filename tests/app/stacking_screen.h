#pragma once
// The real program on an X screen with openbox and a tray host, the forms a user keeps open beside its
// main window, and the minimise and restore cycles the stacking tests put them through.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "core/config_file.h"
#include "core/config_key.h"
#include "core/ranging_kernel.h"
#include "platform/registry_store.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/vector_map_bytes.h"
#include "tests/support/x_session.h"

namespace zvtest::program {

using zvtest::XSession;

inline constexpr uint32_t kBackground = 0xFF00FF;  // the vector map's background, shown by its colour box

// A tray host on the screen, for the icon of "Hide when minimized".
class TrayHost {
 public:
  // How long a menu asked for by a click has to show before the click is made again (then twice as long).
  static constexpr int kFirstMenuWaitMs = 2000;

  // Its panel is the window the window manager takes on once it has started.
  explicit TrayHost(const XSession& x) : x_(x) {
    const std::vector<unsigned long> before = x.StackingOrder();
    pid_ = x.StartOnDisplay({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100",
                             "--heighttype", "pixel", "--height", "24"});
    ok_ = pid_ > 0 && WaitFor([&] {
      for (unsigned long w : x.StackingOrder())
        if (std::find(before.begin(), before.end(), w) == before.end()) panel_ = w;
      return panel_ != 0;
    });
  }
  ~TrayHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Ok() const { return ok_; }
  unsigned long Panel() const { return panel_; }
  // Ended at once, as a tray host that crashes ends: it lets go of the icon without a word.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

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
  // A click the icon never gets (the pointer held elsewhere a moment, as seen on a loaded machine; the first
  // click after a form opened from the menu, now and then) is made again until the menu shows, the first time
  // soon, then after ever longer waits: a click that met a menu slow to show would close it.
  bool ChooseFromMenu(const std::string& keys) const {
    unsigned long icon = 0;
    if (!WaitFor([&] { return (icon = Icon()) != 0; })) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
    for (int waitMs = kFirstMenuWaitMs; std::chrono::steady_clock::now() < until; waitMs *= 2) {
      if (!MenuShown(x_)) x_.ClickAt(icon, 11, 11, 3);
      if (WaitFor([&] { return MenuShown(x_); }, waitMs)) {
        x_.TypeKeys(keys);
        return true;
      }
    }
    return false;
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

// The program started in such folders on a screen with a window manager (openbox unless asked otherwise)
// and a tray host.
struct ScreenWithTray {
  XSession x;
  std::unique_ptr<TrayHost> tray;
  Fixtures f;
  ProgramOnScreen program{x, f.dirs};

  explicit ScreenWithTray(bool hideWhenMinimised = true, zvtest::Manager manager = zvtest::Manager::Openbox)
      : x(1280, 1024, manager), tray(std::make_unique<TrayHost>(x)), f(hideWhenMinimised), manager_(manager) {}
  bool Start() { return x.Ok() && tray->Ok() && program.Start(1); }

  // The main window minimised into the tray, by its frame's button under openbox, else as a task bar does;
  // true once it has left the screen for the tray.
  bool IntoTheTray() const {
    const unsigned long main = program.Main();
    program.Settle();
    if (manager_ == zvtest::Manager::Openbox) {
      program.MinimiseByFrame(main);
    } else {
      x.Command("xdotool windowminimize " + std::to_string(main));
    }
    return InTheTray();
  }
  // True once the main window has left the screen for the tray.
  // Where it is not, the test's output says where the window is, whether the icon is there and what the
  // program logged last.
  bool InTheTray() const {
    const unsigned long main = program.Main();
    if (WaitFor([&] { return !program.Managed(main) && program.OnTheRoot(main); })) return true;
    const std::string log = f.dirs.Log();
    std::cerr << "not in the tray: window "
              << (program.Mapped(main)      ? "shown"
                  : program.Minimised(main) ? "minimised"
                                            : "hidden")
              << (program.Managed(main) ? ", managed" : "") << ", icon "
              << (tray->Icon() != 0 ? "there" : "missing") << "; the log ends:\n"
              << log.substr(log.size() > 1500 ? log.size() - 1500 : 0) << "\n";
    return false;
  }
  // Back from the tray by a double click on its icon; true once the main window shows.
  bool BackByTheIcon() const {
    tray->DoubleClickIcon();
    return WaitFor([&] { return program.Mapped(program.Main()); });
  }

 private:
  zvtest::Manager manager_;
};

// A window manager by the name a test's parameter gives it.
struct NamedManager {
  const char* name;
  zvtest::Manager manager;
};
inline void PrintTo(const NamedManager& m, std::ostream* out) { *out << m.name; }
inline std::string ManagerName(const testing::TestParamInfo<NamedManager>& info) { return info.param.name; }

// The titles of the program's windows that show on the screen, its icon in the tray host's panel left out.
inline std::vector<std::string> ShownWindowsOf(const ProgramOnScreen& program, const TrayHost& tray) {
  const std::vector<unsigned long> icons = ProgramWindowsIn(program.x(), tray.Panel());
  std::istringstream ids(program.x().Command("xdotool search --onlyvisible --class ZarvaneVesk"));
  std::vector<std::string> shown;
  unsigned long id = 0;
  while (ids >> id)
    if (std::find(icons.begin(), icons.end(), id) == icons.end()) shown.push_back(program.x().Title(id));
  return shown;
}

// Windows of the program by the names the tests give them.
using NamedWindows = std::vector<std::pair<std::string, unsigned long>>;

// The main window and each form as the screen shows them. In the tray the main window is no managed
// window at all, once the window manager has given it back to the root window (a restore that came
// sooner would be placed by the frame the window manager takes away); a form closed is none either.
inline std::string States(const ProgramOnScreen& program, unsigned long main, const NamedWindows& forms) {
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
inline std::string Expected(const std::string& window, const NamedWindows& forms, const std::string& each,
                     const std::map<std::string, std::string>& apart = {}) {
  std::string s = window;
  for (const auto& form : forms) s += ", " + form.first + " " + (apart.count(form.first) ? apart.at(form.first) : each);
  return s;
}

// How many of the forms opened.
inline long Opened(const NamedWindows& forms) {
  return std::count_if(forms.begin(), forms.end(), [](const auto& form) { return form.second != 0; });
}

// The configuration dialog's Strike symbols page and the page's Color button, where the page's layout puts
// them: the modal colour dialog, 0 when it did not open.
inline unsigned long OpenSymbolColourDialog(const ProgramOnScreen& program, unsigned long config) {
  program.Click(config, 259, 20);
  program.Click(config, 136, 185);
  return program.WaitWindow("^Select Colou?r$");
}

// The kernel editor, opened from the main window's Options menu, "Segmented ranging"; the kernel file the
// settings name is not there, and the box that says so is answered first. 0 when it did not open.
inline unsigned long OpenKernelEditor(const ProgramOnScreen& program) {
  EXPECT_TRUE(program.ChooseFromMenu(program.Main(), "Right Down", "Down Down Return"));
  const unsigned long missing = program.WaitWindow("^Error$");
  EXPECT_NE(missing, 0u);
  if (missing != 0) program.KeyClosing(missing, "Return");
  return program.WaitWindow("^Segmented ranging correction kernel$");
}

// The vector map configuration's colour dialog for the map's background, opened by a click on the swatch that
// shows the background's colour; 0 when it did not open.
inline unsigned long OpenBackgroundColourDialog(const ProgramOnScreen& program, unsigned long vconfig) {
  int bx = 0, by = 0;
  EXPECT_TRUE(WaitFor([&] { return program.FindColour(vconfig, kBackground, bx, by); }));
  program.Click(vconfig, bx, by);
  return program.WaitWindow("^Select Colou?r$");
}

// The kernel editor with a changed cell, closed: its question whether to save the change (titled "Warning"),
// 0 when it did not open.
inline unsigned long KernelQuestion(const ProgramOnScreen& program) {
  const unsigned long editor = OpenKernelEditor(program);
  EXPECT_NE(editor, 0u);
  if (editor == 0) return 0;
  // The first cell's arrow up, from its box. The editor's menu, shown, tells that the keys were taken.
  program.Key(editor, "Tab Up");
  EXPECT_TRUE(program.ChooseFromMenu(editor, "Down", "Escape"));
  EXPECT_TRUE(WaitFor([&] { return !MenuShown(program.x()); }));
  program.x().Command("wmctrl -i -c " + std::to_string(editor));
  return program.WaitWindow("^Warning$");
}

// The forms a user keeps open beside the main window, each opened by its key or menu item: the stay-on-top
// forms and one without a parent, the kernel editor, whose kernel file is not there.
inline NamedWindows OpenForms(const ProgramOnScreen& program) {
  const unsigned long main = program.Main();
  NamedWindows forms;
  // Each form takes the focus as it opens: keys sent to the main window before the window manager has
  // given it would go to the form.
  auto opened = [&](const char* name, unsigned long w) {
    EXPECT_NE(w, 0u) << name;
    if (w != 0) {
      EXPECT_TRUE(WaitFor([&] { return program.Active() == w; })) << name << " took no focus";
    }
    forms.emplace_back(name, w);
  };
  forms.emplace_back("report", program.OpenReport());
  EXPECT_NE(forms.back().second, 0u) << "report";
  program.Key(main, "ctrl+m");
  opened("Map setup", program.WaitWindow("^Map assignments"));
  program.Key(main, "ctrl+e");
  opened("vector map configuration", program.WaitWindow("^Vector map configuration$"));
  program.Key(main, "ctrl+c");
  opened("configuration", program.WaitWindow("^Zarvane configuration options$"));
  EXPECT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Down Down Return"));  // Help, About
  opened("about box", program.WaitWindow("^Mirevant "));
  opened("kernel editor", OpenKernelEditor(program));
  return forms;
}

// Forms the main window owns (the report, the configuration dialog and Map setup), each opened by its key,
// and the kernel editor, made without a parent.
inline NamedWindows OpenOwnedFormsAndTheEditor(const ProgramOnScreen& program) {
  const unsigned long main = program.Main();
  NamedWindows forms = {{"report", program.OpenReport()}};
  program.Key(main, "ctrl+c");
  forms.emplace_back("configuration", program.WaitWindow("^Zarvane configuration options$"));
  program.Key(main, "ctrl+m");
  forms.emplace_back("Map setup", program.WaitWindow("^Map assignments"));
  forms.emplace_back("kernel editor", OpenKernelEditor(program));
  return forms;
}

// The replay window with a day of strikes loaded, and its activity graph, added to the forms. Its title
// tells the state of a replay once one has been loaded.
inline void OpenReplayWithItsGraph(const ProgramOnScreen& program, const Fixtures& f, NamedWindows& forms) {
  program.Key(program.Main(), "ctrl+r");
  const unsigned long rpl = program.WaitWindow("^Archive replay");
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

// A minimise outside the tray and the restore of a task bar: the window manager minimises the window,
// and activates it again as from the window's entry.
inline MinimiseAndRestore ByTheWindowManager(const XSession& x, unsigned long main, const char* name) {
  const std::string id = std::to_string(main);
  return {name, [&x, id] { x.Command("xdotool windowminimize " + id); },
          [&x, id] { x.Command("xdotool windowactivate " + id); }, "window minimised"};
}

// Every form open goes with the main window at the minimise and comes back with it at the restore.
inline void ExpectTheFormsGoAndComeBack(const ProgramOnScreen& program, const NamedWindows& forms,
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

// "Hide when minimized", the fifth item from the bottom of the first menu: the tray's icon comes or goes.
inline void HideWhenMinimized(const ProgramOnScreen& program, const TrayHost& tray, bool on) {
  EXPECT_TRUE(program.ChooseFromMenu(program.Main(), "Down", "Up Up Up Up Up Return"));
  EXPECT_TRUE(WaitFor([&] { return (tray.Icon() != 0) == on; }));
}

}  // namespace zvtest::program
