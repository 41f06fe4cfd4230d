// Every file a user can name or replace, met with what is not a file: a FIFO (whose open would wait for
// a writer for ever), a folder, a device, a symbolic-link loop, and a huge sparse file. Each reader
// returns promptly, takes nothing from it, and never reads without end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "alarms/sound_slots.h"
#include "archive/archive_file.h"
#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "core/vector_map.h"
#include "core/zv24_graph.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/test_env.h"

namespace {

enum class Special { Fifo, Directory, DeviceZero, DeviceNull, SymlinkLoop, HugeSparse };

const char* SpecialName(Special s) {
  switch (s) {
    case Special::Fifo: return "Fifo";
    case Special::Directory: return "Directory";
    case Special::DeviceZero: return "DeviceZero";
    case Special::DeviceNull: return "DeviceNull";
    case Special::SymlinkLoop: return "SymlinkLoop";
    case Special::HugeSparse: return "HugeSparse";
  }
  return "?";
}

// Beyond every cap of a whole-file read (64 MB), sparse so that it costs no disk.
constexpr off_t kHugeBytes = off_t{200} * 1024 * 1024;

void MakeSpecial(Special kind, const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  switch (kind) {
    case Special::Fifo:
      ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
      break;
    case Special::Directory:
      std::filesystem::create_directory(p);
      break;
    case Special::DeviceZero:
      std::filesystem::create_symlink("/dev/zero", p);
      break;
    case Special::DeviceNull:
      std::filesystem::create_symlink("/dev/null", p);
      break;
    case Special::SymlinkLoop: {
      std::filesystem::path other = p;
      other += ".loop";
      std::filesystem::create_symlink(other, p);
      std::filesystem::create_symlink(p, other);
      break;
    }
    case Special::HugeSparse: {
      int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, kHugeBytes), 0);
      close(fd);
      break;
    }
  }
}

// Runs load on a thread with a bound. A reader stuck in open() on the FIFO is set free by opening its
// other end, so that a returning fault fails the test instead of hanging the run.
bool FinishesInTime(const std::function<void()>& load, const std::filesystem::path& p, Special kind) {
  std::packaged_task<void()> task(load);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  const bool inTime = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!inTime && kind == Special::Fifo) {
    int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  worker.join();
  return inTime;
}

struct Reader {
  const char* name;
  // The file's path below a fresh folder.
  std::filesystem::path (*place)(const std::filesystem::path& dir);
  // Loads it; true when anything was taken from the file.
  std::function<bool(const std::filesystem::path& dir, const std::filesystem::path& file)> load;
  // A reader that streams its file (never whole) opens a huge regular file as it is.
  bool opensHuge = false;
};

const FakeClock& Clock() {
  static FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  return clock;
}

// The window that loads maps: made on the GUI thread for the whole suite; only its loading runs on the
// worker.
std::unique_ptr<RegistryStore> g_formRegistry;
std::unique_ptr<zvtest::ScriptedForm> g_form;
zvtest::ScriptedForm& Form() { return *g_form; }

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"SettingsFile", [](const std::filesystem::path& d) { return d / "ZarvaneVesk.reg"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         RegistryStore store(f);
         return !store.LoadFailed();
       }},
      {"ConfigurationRecord", [](const std::filesystem::path& d) { return d / kConfigFileName; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         ConfigRecord cfg{};
         return LoadConfigFile(cfg, f, [](const std::string&) {});
       }},
      {"DayFile", [](const std::filesystem::path& d) { return d / "20260714.zvd"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         ArchiveReader reader;
         return reader.Open(f);
       },
       true},
      {"GraphData", [](const std::filesystem::path& d) { return d / "graph" / "gdata.gr20"; },
       [](const std::filesystem::path& d, const std::filesystem::path&) {
         ZV24Graph graph(Clock(), "Real-time", d.c_str(), 3600, false);
         graph.LoadData();
         for (int b = 0; b < ZV24Graph::kBuckets20; ++b)
           if (graph.Value20(ZV24Graph::kAll, b) != 0) return true;
         return false;
       }},
      {"MapPicture", [](const std::filesystem::path& d) { return d / "map.bmp"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         QImage picture;
         return Form().Safe_LoadMap(f.string(), picture);
       }},
      {"JpegMapPicture", [](const std::filesystem::path& d) { return d / "map.jpg"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         QImage picture;
         return Form().Safe_LoadMap(f.string(), picture);
       }},
      {"VectorMap", [](const std::filesystem::path& d) { return d / "map.cvm"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         VectorMap map;
         return map.LoadFile(f.string(), [](const std::string&) {});
       }},
      {"RangingKernel", [](const std::filesystem::path& d) { return d / "rkernel" / "site.rkn"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         RangingKernelFile kernel{};
         return ReadKernelFile(f, kernel) == KernelFileResult::Ok;
       }},
      {"SoundSlot", [](const std::filesystem::path& d) { return d / "beep.wav"; },
       [](const std::filesystem::path&, const std::filesystem::path& f) {
         SoundSlots sounds;
         uint32_t ms = 0;
         return LoadWavFile(sounds, 0, f.string(), ms, [](const std::string&) {});
       }},
  };
  return readers;
}

class UserFileSpecials : public ::testing::TestWithParam<std::tuple<size_t, Special>> {
 protected:
  static void SetUpTestSuite() {
    g_formRegistry = std::make_unique<RegistryStore>(zvtest::MakeTempDir("form") / "form.reg");
    g_form = std::make_unique<zvtest::ScriptedForm>(Clock(), *g_formRegistry);
  }
  static void TearDownTestSuite() {
    g_form.reset();
    g_formRegistry.reset();
  }
};

TEST_P(UserFileSpecials, ReturnsPromptlyAndTakesNothing) {
  const Reader& reader = Readers()[std::get<0>(GetParam())];
  const Special kind = std::get<1>(GetParam());
  const std::filesystem::path dir = zvtest::MakeTempDir(reader.name);
  const std::filesystem::path file = reader.place(dir);
  MakeSpecial(kind, file);
  bool took = true;
  EXPECT_TRUE(FinishesInTime([&] { took = reader.load(dir, file); }, file, kind)) << "hangs";
  if (kind == Special::HugeSparse && reader.opensHuge) return;
  EXPECT_FALSE(took);
}

INSTANTIATE_TEST_SUITE_P(
    EveryUserFile, UserFileSpecials,
    ::testing::Combine(::testing::Range<size_t>(0, 9),
                       ::testing::Values(Special::Fifo, Special::Directory, Special::DeviceZero, Special::DeviceNull,
                                         Special::SymlinkLoop, Special::HugeSparse)),
    [](const ::testing::TestParamInfo<UserFileSpecials::ParamType>& info) {
      return std::string(Readers()[std::get<0>(info.param)].name) + "_" + SpecialName(std::get<1>(info.param));
    });

// The refusals say what they refused, in words a user can act on.
TEST(UserFileRead, RefusalsNameTheReason) {
  const std::filesystem::path dir = zvtest::MakeTempDir("why");
  struct Case {
    Special kind;
    const char* expected;
  } cases[] = {{Special::Fifo, "not a regular file"},
               {Special::Directory, "not a regular file"},
               {Special::DeviceZero, "not a regular file"},
               {Special::SymlinkLoop, "symbolic links"},
               {Special::HugeSparse, "larger than 67108864 bytes (209715200 bytes)"}};
  for (const Case& c : cases) {
    const std::filesystem::path file = dir / SpecialName(c.kind);
    MakeSpecial(c.kind, file);
    std::string bytes, why;
    EXPECT_EQ(ReadWholeFile(file, bytes, kDefaultReadCapBytes, &why), ReadResult::Failed) << SpecialName(c.kind);
    EXPECT_NE(why.find(c.expected), std::string::npos) << SpecialName(c.kind) << ": " << why;
    EXPECT_TRUE(bytes.empty());
  }
  // The configuration record's refusal gives the real size of a huge file, read only one byte beyond it.
  MakeSpecial(Special::HugeSparse, dir / kConfigFileName);
  std::vector<std::string> log;
  ConfigRecord cfg{};
  EXPECT_FALSE(LoadConfigFile(cfg, dir / kConfigFileName, [&](const std::string& l) { log.push_back(l); }));
  EXPECT_NE(std::find(log.begin(), log.end(), "Configuration file CRC invalid"), log.end());
  // A refused record is kept aside, never overwritten.
  EXPECT_EQ(std::filesystem::file_size(dir / (std::string(kConfigFileName) + ".1.bad")),
            static_cast<uintmax_t>(kHugeBytes));
}

}  // namespace
