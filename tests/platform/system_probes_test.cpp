/*
 * Checks how the mount point holding a folder is found, first from a table in the kernel's
 * mountinfo format and then on the real file system. In the table, \040 and \134 are the format's
 * octal escapes for a space and a backslash, and the expected answers show them decoded. The table
 * also holds a malformed line and a relative mount point, and no case expects either as its
 * answer.
 */
#include "platform/system_probes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"

namespace {

// A mount table in the kernel's format: id, parent, device, root, mount point, options, ...
const char* const kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
    "31 22 8:3 / /home2 rw shared:3 - ext4 /dev/sda3 rw\n"
    "32 30 8:17 / /home/ann/Lightning\\040archive\\134disk rw - ext4 /dev/sdb1 rw\n"
    "33 22 0:40 / /tmp rw - tmpfs tmpfs rw\n"
    "bad line\n"
    "34 22 0:41 / relative rw - tmpfs tmpfs rw\n";

TEST(MountPoint, TheLongestMountPointAboveTheFolderHoldsIt) {
  const struct {
    const char* folder;
    const char* mountPoint;
  } cases[] = {
      {"/home/ann/.local/share/zarvanevesk", "/home"},
      {"/home", "/home"},
      {"/home2/bob", "/home2"},
      {"/homework", "/"},  // a name that only starts like a mount point is not under it
      {"/home/ann/Lightning archive\\disk/zv", "/home/ann/Lightning archive\\disk"},
      {"/home/ann/Lightning archive", "/home"},
      {"/var/lib", "/"},
      {"/", "/"},
  };
  // A mount point only counts where it ends at a path separator of the folder, and the longest
  // such one wins, so "/home/ann/Lightning archive" falls back to "/home".
  for (const auto& c : cases) EXPECT_EQ(MountPointIn(kTable, c.folder), c.mountPoint) << c.folder;
  // With no lines to match, the root is the answer.
  EXPECT_EQ(MountPointIn("", "/home/ann"), "/") << "an empty table";
}

TEST(MountPoint, OfARealFolderIsAFolderAboveIt) {
  const std::filesystem::path dir = zvtest::MakeTempDir("mount");
  // The prefix check below is made against the resolved path, so a temp folder reached through a
  // symbolic link is still compared on its real location.
  const std::string real = std::filesystem::canonical(dir).string();
  const std::string mountPoint = MountPointOf(dir.string());
  ASSERT_FALSE(mountPoint.empty());
  EXPECT_EQ(mountPoint[0], '/');
  // A compare result of 0 means the mount point is a leading part of the real path.
  EXPECT_EQ(real.compare(0, mountPoint.size(), mountPoint), 0) << real << " on " << mountPoint;
  EXPECT_EQ(MountPointOf(dir.string() + "/"), mountPoint);
  // A path that does not exist yet gets the same mount point as the folder it would be made in.
  EXPECT_EQ(MountPointOf(dir.string() + "/not/made/yet"), mountPoint);
}

}  // namespace
