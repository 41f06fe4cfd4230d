#pragma once
// A pseudo-terminal pair as the serial detector: the test writes sentences on the master side, the
// program opens the slave path like any serial port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace zvtest {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    path_ = ptsname(master_);
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  const std::string& Path() const { return path_; }
  // Keeps the slave side open here too (never read), so that the port can still be reset after the
  // program that made it exclusive was killed: without privileges nobody could open it again.
  void HoldSlave() {
    if (slave_ < 0) slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(slave_, 0);
  }
  // Bytes sent that no program has read yet (HoldSlave first).
  int Unread() const {
    int n = -1;
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0) return -1;
    return n;
  }
  // After a kill: the port is no longer exclusive, and lines the program did not read are dropped, so
  // that the next program starts on a clean line.
  void ResetSlave() {
    ASSERT_GE(slave_, 0) << "HoldSlave first";
    EXPECT_EQ(ioctl(slave_, TIOCNXCL), 0);
    EXPECT_EQ(tcflush(slave_, TCIFLUSH), 0);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // What the program wrote to the detector so far (waits up to waitMs for each next piece).
  std::string Received(int waitMs = 50) {
    std::string out;
    char buf[256];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace zvtest
