// The file layer under the saves: whole-file reads at their cap, and rewrites of files a user keeps
// elsewhere behind a symbolic link.
#include "platform/file_ops.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(WholeFileRead, AFileOfExactlyTheCapIsReadAndOneByteMoreIsRefused) {
  const fs::path dir = zvtest::MakeTempDir();
  constexpr uint64_t kCap = 4096;
  const struct {
    uint64_t size;
    ReadResult expected;
  } cases[] = {{kCap - 1, ReadResult::Ok}, {kCap, ReadResult::Ok}, {kCap + 1, ReadResult::Failed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path file = dir / ("f" + std::to_string(c.size));
    zvtest::WriteFileBytes(file, std::string(c.size, 'x'));
    std::string bytes, why;
    EXPECT_EQ(ReadWholeFile(file, bytes, kCap, &why), c.expected) << why;
    EXPECT_EQ(bytes.size(), c.expected == ReadResult::Ok ? c.size : 0u);
    // A head read takes at most the cap, whatever the size.
    int64_t size = 0;
    ASSERT_EQ(ReadFileHead(file, bytes, kCap, &size), ReadResult::Ok);
    EXPECT_EQ(bytes.size(), std::min(c.size, kCap));
    EXPECT_EQ(size, static_cast<int64_t>(c.size));
  }
}

bool IsLink(const fs::path& p) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(p, ec));
}

// What is in a folder, by name, symbolic links named as such.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string() + (IsLink(e.path()) ? "@" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// The settings file kept in a folder of the user's own and linked from where the program looks for it,
// in the ways people make links. The link stays, the file at its end gets the bytes and keeps its mode,
// and nothing else is left in either folder.
TEST(AtomicRewrite, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  struct Case {
    const char* what;
    // Makes the link at `link` (in folder `config`) to a file in `mine`; returns the file at the end.
    fs::path (*make)(const fs::path& config, const fs::path& mine, const fs::path& link);
    bool targetExists;
  } cases[] = {
      {"absolute link",
       [](const fs::path&, const fs::path& mine, const fs::path& link) {
         fs::create_symlink(mine / "zv.reg", link);
         return mine / "zv.reg";
       },
       true},
      {"relative link",
       [](const fs::path&, const fs::path&, const fs::path& link) {
         fs::create_symlink("../mine/zv.reg", link);
         return link.parent_path().parent_path() / "mine" / "zv.reg";
       },
       true},
      {"chain of two links, the second relative",
       [](const fs::path&, const fs::path& mine, const fs::path& link) {
         fs::create_symlink("zv.reg", mine / "current.reg");
         fs::create_symlink(mine / "current.reg", link);
         return mine / "zv.reg";
       },
       true},
      {"dangling link",
       [](const fs::path&, const fs::path& mine, const fs::path& link) {
         fs::create_symlink(mine / "new.reg", link);
         return mine / "new.reg";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = zvtest::MakeTempDir();
    const fs::path config = root / "config", mine = root / "mine";
    fs::create_directories(config);
    fs::create_directories(mine);
    const fs::path link = config / "ZarvaneVesk.reg";
    const fs::path target = c.make(config, mine, link);
    if (c.targetExists) {
      zvtest::WriteFileBytes(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    }
    const auto configBefore = Listing(config), mineBefore = Listing(mine);
    const std::string text = "new settings\n";
    ASSERT_TRUE(WriteFileAtomically(link, text.data(), text.size()));
    EXPECT_TRUE(IsLink(link));
    EXPECT_FALSE(IsLink(target));
    EXPECT_EQ(zvtest::ReadFileBytes(target), text);
    EXPECT_EQ(zvtest::ReadFileBytes(link), text);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.targetExists ? 0600u : 0644u);
    EXPECT_EQ(Listing(config), configBefore);
    auto mineAfter = mineBefore;
    if (!c.targetExists) {
      mineAfter.push_back(target.filename().string());
      std::sort(mineAfter.begin(), mineAfter.end());
    }
    EXPECT_EQ(Listing(mine), mineAfter);
  }
}

// A loop leads to no file: nothing is written and the links stay as they were.
TEST(AtomicRewrite, ALoopOfLinksIsRefusedAndLeftAlone) {
  const fs::path dir = zvtest::MakeTempDir();
  fs::create_symlink("b.reg", dir / "a.reg");
  fs::create_symlink("a.reg", dir / "b.reg");
  const std::string text = "x";
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(dir / "a.reg", text.data(), text.size()));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.reg@", "b.reg@"}));
  EXPECT_EQ(fs::read_symlink(dir / "a.reg"), "b.reg");
}

// A damaged file behind a link is kept beside the file it is, not as a second link to it: a copy that
// is only a link would show the next save's bytes. The link stays for that save.
TEST(AtomicRewrite, AFileKeptAsideThroughALinkKeepsItsOwnBytes) {
  const fs::path root = zvtest::MakeTempDir();
  fs::create_directories(root / "mine");
  const fs::path target = root / "mine" / "zv.reg", link = root / "ZarvaneVesk.reg";
  fs::create_symlink("mine/zv.reg", link);
  zvtest::WriteFileBytes(target, "damaged");

  const fs::path copy = CopyAsideAsBad(link);
  EXPECT_EQ(copy, root / "mine" / "zv.reg.1.bad");
  const std::string text = "saved";
  ASSERT_TRUE(WriteFileAtomically(link, text.data(), text.size()));
  EXPECT_EQ(zvtest::ReadFileBytes(copy), "damaged");
  EXPECT_FALSE(IsLink(copy));

  const fs::path moved = MoveAsideAsBad(link);
  EXPECT_EQ(moved, root / "mine" / "zv.reg.2.bad");
  EXPECT_EQ(zvtest::ReadFileBytes(moved), "saved");
  EXPECT_TRUE(IsLink(link));
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(WriteFileAtomically(link, text.data(), text.size()));
  EXPECT_EQ(zvtest::ReadFileBytes(target), "saved");
}

}  // namespace
