// The real program ended by an exception that escapes its run: closing its main window throws, from the
// write of the close's first log line (a preloaded write throws there, as a failing call deep down
// could). The program says so on its standard error. A run the user ends also shows it in a box; a run
// stopped by a signal (a logout, a service stop) has nobody to answer a box and ends by itself.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

constexpr const char* kThrowAt = "OnClose event detected";
// The line the program writes for the exception the preloaded write throws.
const std::string kReported = std::string("ZarvaneVesk: write refused by the test at \"") + kThrowAt + "\"\n";

// The environment that makes the write of kThrowAt throw. The preloaded library comes ahead of the
// sanitizers' runtime, which checks by default that it comes first.
std::map<std::string, std::string> ThrowingEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", ZV_THROWING_WRITE_LIB},
          {"ZV_TEST_THROW_AT_WRITE", kThrowAt},
          {"ASAN_OPTIONS", std::string(asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"}};
}

// The program started on an X screen with the throwing write, its main window shown.
struct ThrowingRun {
  XSession x{1024, 768, true};
  UserDirs dirs;
  ProgramOnScreen program{x, dirs, ThrowingEnvironment()};
  bool Started() { return x.Ok() && program.Start(); }
  // A box of the program's over its main window, which has the same title.
  unsigned long Box() const {
    const unsigned long newest = program.Find("^Zarvane Vesk$");
    return newest != program.Main() ? newest : 0;
  }
};

TEST(FatalExceptionProgram, AtTheEndOfARunStoppedBySignalShowsNoBoxAndTheProgramEndsByItself) {
  ThrowingRun run;
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.program.StopBy(SIGTERM), 0)
      << (run.Box() != 0 ? "a box waits for an answer" : "standard error: " + run.program.Errors());
  EXPECT_NE(run.program.Errors().find(kReported), std::string::npos) << run.program.Errors();
}

// The control: the same exception in a run the user ends, by the main window's close button, reaches the
// user in a box, and the program ends once it is answered.
TEST(FatalExceptionProgram, AtTheEndOfARunTheUserEndsShowsItsTextInABox) {
  ThrowingRun run;
  ASSERT_TRUE(run.Started());
  run.program.CloseByFrame(run.program.Main());
  const unsigned long box = run.program.WaitWindow("^Zarvane Vesk$", run.program.Main());
  ASSERT_NE(box, 0u) << "no box; standard error: " << run.program.Errors();
  EXPECT_NE(run.program.Errors().find(kReported), std::string::npos) << run.program.Errors();
  run.program.KeyClosing(box, "Return");
  EXPECT_EQ(run.program.WaitEnd(), 0) << run.program.Errors();
}

}  // namespace
