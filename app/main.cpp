// The program entry: one instance per user and per data folder, the start-up delay, the splash, the
// forms in their order, the event loop, and the shutdown. The instance locks are held until the very
// end, after the shutdown saves, so a new instance never reads a half-written configuration or archive.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/program_entry.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "display/other_forms.h"
#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "display/vector_config_form.h"
#include "platform/clock.h"
#include "platform/home_dir.h"
#include "platform/registry_store.h"
#include "platform/single_instance_qt.h"
#include "platform/termination_signals.h"
#include "platform/termination_signals_qt.h"
#include "platform/watch_thread_qt.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "setup/about_form.h"
#include "setup/config_form.h"
#include "setup/form_helpers.h"
#include "setup/kernel_editor_form.h"
#include "setup/splash_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"

namespace {

constexpr int kRestoreSendMs = 500;

// Closes the boxes open on the screen, innermost first; their exec() then returns.
void CloseModalBoxes() { EndRunningDialogs(); }

// Sleeps the start-up delay in slices, so that a signal during it ends the wait at once.
bool WaitStartDelay(uint64_t ms) {
  constexpr uint64_t kSliceMs = 50;
  for (uint64_t waited = 0; waited < ms; waited += kSliceMs) {
    if (TerminationRequested()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, ms - waited)));
  }
  return !TerminationRequested();
}

int RunFirstInstance(int argc, char** argv, const std::vector<std::string>& args, SingleInstance& instance) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the decimal separator is always '.'
  // The program ends only when the user ends it (the main window's close, which saves and quits), by a signal
  // or at logout. Left to the toolkit, it would end when the last shown window without a parent closes: a
  // dialog or form closed while the main window is hidden in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setQuitLockEnabled(false);
  // The termination pipe and the restore sockets wait here, off the GUI thread's busy loop. Whatever
  // waits on it stops before it ends: the user's socket by the guard below, the rest by their owners,
  // which are all declared after it.
  WatchThread watch;
  struct StopListeningOnExit {
    SingleInstance& instance;
    ~StopListeningOnExit() { instance.StopListening(); }
  } stopListening{instance};
  FormSet forms;
  std::unique_ptr<SingleInstance> dataFolder;  // goes after the forms, whose end still saves
  std::unique_ptr<TForm1> form1;
  // The other forms use the main window to their end: they go first, an exception's way out included.
  OtherForms others;
  TForm1* running = nullptr;  // set once the start-up is through and the loop serves the window
  // The splash closes and frees itself on its own timer, which also runs inside a start-up box.
  QPointer<TfrmSplash> splash;
  // A signal closes whatever box is open (a start-up box included, which then stops the start-up), lets no
  // box open from then on, and once the program runs, closes the main window: the normal shutdown saves.
  TerminationSignals termination(nullptr, &watch);
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&running, &form1](int) {
    if (form1) form1->StoppedBySignal = true;
    CloseModalBoxes();
    if (running) running->close();
  });
  try {
    // Nothing is read or written yet: a signal now ends the program as if it never started.
    if (TerminationRequested()) return 0;
    RegistryStore registry(RegistryStore::DefaultPath());
    StartOptions options = ReadStartOptions(args, registry);
    // The user's lock is already held, so a start during the wait quits at once.
    if (!WaitStartDelay(StartDelayMs(options.delayStartSeconds))) return 0;
    // One copy per data folder as well, whatever runtime folder each copy has: two would append to the
    // same day file. Taken after the wait, which leaves the folder untouched, and before anything there
    // is written, the log first. A folder where no lock can be taken cannot be written either; the
    // start-up says so.
    dataFolder = SingleInstance::ForDataFolder(ResolveHomeDir(registry));
    if (dataFolder->Acquire() == LockResult::HeldElsewhere) {
      dataFolder->SendRestore(kRestoreSendMs);
      return 0;
    }

    if (!options.noSplash) {
      splash = new TfrmSplash();  // closes and frees itself
      forms.frmSplash = splash;
      splash->show();
      QCoreApplication::processEvents();
    }

    form1 = std::make_unique<TForm1>(SystemClock::Instance(), registry);
    forms.Form1 = form1.get();
    form1->Forms = &forms;
    form1->CommandLine = RebuildCommandLine(args);
    form1->StartUp();
    if (!TerminationRequested()) {
      others.Create(forms, *form1);
      forms.frmSplash = nullptr;  // the splash is its own from here on

      TForm1* main = form1.get();
      for (SingleInstance* place : {&instance, dataFolder.get()}) {
        QObject::connect(place, &SingleInstance::restoreRequested, main,
                         [main](uint32_t message) { main->RestoreHook(message); });
        place->Listen(&watch);
      }
      running = main;
      // A signal that came between the check above and here is not lost.
      if (TerminationRequested()) QTimer::singleShot(0, main, [main] { main->close(); });

      if (options.startMinimized) form1->showMinimized();
      QApplication::exec();
      running = nullptr;
    } else {
      // Stopped during the start-up: the normal shutdown saves what was loaded. The splash, unless it
      // already closed itself during a box, never got the loop that closes it.
      forms.frmSplash = nullptr;
      delete splash.data();
      form1->FormClose();
    }

    // The replay ends before the main window's destroy handler, which writes the log's last line.
    if (others.rpl) others.rpl->FormDestroy();
    // The forms go after the loop: the main window's destroy handler saves and frees first.
    form1->FormDestroy();
    if (form1->WorkerThreadsLeftRunning()) {
      // Everything is saved; a worker still runs past its bound and may touch the window, its images
      // and the fonts, so nothing is freed: the process ends here.
      std::fprintf(stderr, "ZarvaneVesk: a worker thread did not end in time; exiting without cleanup\n");
      instance.StopListening();
      instance.Release();
      std::fflush(nullptr);
      std::_Exit(0);
    }
    instance.StopListening();
    dataFolder->StopListening();
    others = OtherForms{};
    form1.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ZarvaneVesk: %s\n", e.what());
    if (!TerminationRequested())
      QMessageBox::critical(nullptr, "Zarvane Vesk", QString::fromLocal8Bit(e.what()));
  } catch (...) {
    std::fprintf(stderr, "ZarvaneVesk: unknown exception\n");
  }
  return 0;
}

// No lock could be taken: running unguarded could let two copies write the same files.
int ReportNoLock(int argc, char** argv, const std::string& why) {
  std::string text = "Zarvane Vesk cannot start: the single-instance lock cannot be taken (" + why + ").";
  std::fprintf(stderr, "ZarvaneVesk: %s\n", text.c_str());
  QApplication app(argc, argv);
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [](int) { CloseModalBoxes(); });
  if (!TerminationRequested()) QMessageBox::critical(nullptr, "Zarvane Vesk", QString::fromStdString(text));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: from here on SIGTERM, SIGINT and SIGHUP only set a flag and wake the event loop, each
  // one, during the shutdown too; and a write to a pipe whose reader has gone fails where it is made.
  InstallTerminationPipe();
  std::vector<std::string> args(argv, argv + argc);
  SingleInstance instance;
  switch (instance.Acquire()) {
    case LockResult::HeldElsewhere: {
      // Another instance runs: ask it to restore its window and quit without creating one.
      QCoreApplication core(argc, argv);
      instance.SendRestore(kRestoreSendMs);
      return 0;
    }
    case LockResult::Failed:
      return ReportNoLock(argc, argv, instance.FailureText());
    case LockResult::Acquired:
      break;
  }
  int rc = RunFirstInstance(argc, argv, args, instance);
  instance.Release();  // after every shutdown save
  return rc;
}
