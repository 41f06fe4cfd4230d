// The home folder check names the error of the call that really failed.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/file_ops.h"
#include "platform/home_dir.h"
#include "tests/support/test_env.h"

namespace {

// A file system that refuses every new file with the given error (a read-only mount, a quota); opening an
// existing file works as usual. Root passes folder permissions, so the error is injected here.
class RefusingCreation : public FileOps {
 public:
  explicit RefusingCreation(int error) : error_(error) {}
  int Open(const char* path, int flags, unsigned mode) override {
    if (flags & O_CREAT) {
      errno = error_;
      return -1;
    }
    return FileOps::Open(path, flags, mode);
  }

 private:
  int error_;
};

TEST(HomeDir, UnwritableFolderIsToldWithTheErrorOfTheCreation) {
  for (int error : {EROFS, EACCES, EDQUOT, ENOSPC}) {
    const std::filesystem::path dir = zvtest::MakeTempDir("home");
    RefusingCreation fs(error);
    ScopedFileOps scoped(fs);
    std::string why;
    EXPECT_FALSE(HomeDirUsable(dir, why));
    EXPECT_EQ(why, std::strerror(error));
  }
}

TEST(HomeDir, WritableFolderAndAProbeLeftBehindAreUsable) {
  const std::filesystem::path dir = zvtest::MakeTempDir("home");
  std::string why;
  EXPECT_TRUE(HomeDirUsable(dir / "new" / "zv", why)) << why;
  zvtest::WriteFileBytes(dir / ".zvtmp-probe", "left by a crash");
  EXPECT_TRUE(HomeDirUsable(dir, why)) << why;
  EXPECT_FALSE(std::filesystem::exists(dir / ".zvtmp-probe"));
  // A folder that cannot be made says why.
  zvtest::WriteFileBytes(dir / "plain", "x");
  EXPECT_FALSE(HomeDirUsable(dir / "plain" / "zv", why));
  EXPECT_NE(why.find("cannot be created"), std::string::npos) << why;
}

}  // namespace
