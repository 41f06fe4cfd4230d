#include "platform/serial_port.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
bool DriverCounters(int fd, SerialPort::ErrorCounters& out) {
  serial_icounter_struct c{};
  if (::ioctl(fd, TIOCGICOUNT, &c) != 0) return false;
  out.overrun = static_cast<uint32_t>(c.overrun) + static_cast<uint32_t>(c.buf_overrun);
  out.frame = static_cast<uint32_t>(c.frame) + static_cast<uint32_t>(c.parity);
  return true;
}
}  // namespace

SerialPort::SerialPort() : counters_(DriverCounters) {}

SerialPort::~SerialPort() { Close(); }

uint32_t SerialPort::ErrorFlagsBetween(const ErrorCounters& before, const ErrorCounters& now) {
  uint32_t flags = 0;
  if (now.overrun != before.overrun) flags |= kErrorOverrun;
  if (now.frame != before.frame) flags |= kErrorFrame;
  return flags;
}

void SerialPort::SetCounterSource(CounterSource source) {
  counters_ = source ? std::move(source) : CounterSource(DriverCounters);
  if (fd_ >= 0) haveCounters_ = counters_(fd_, lastCounters_);
}

bool SerialPort::Open(const std::string& device) {
  Close();
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  // Not shared: a second opener gets EBUSY, as a COM port in use would refuse.
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  pendingErrors_ = 0;
  timeouts_ = Timeouts{};
  original_ = std::make_unique<termios>();
  if (::tcgetattr(fd, original_.get()) != 0) original_.reset();
  // Errors counted before the open are not this link's.
  haveCounters_ = counters_(fd, lastCounters_);
  return true;
}

bool SerialPort::Configure() {
  if (fd_ < 0) return false;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) {
    lastError_ = errno;
    return false;
  }
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B9600);
  ::cfsetospeed(&tio, B9600);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    return false;
  }
  // DTR and RTS off, as the detector link wants them (a pseudo-terminal has no modem lines).
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIC, &lines);
  return true;
}

bool SerialPort::GetTimeouts(Timeouts& out) const {
  if (fd_ < 0) return false;
  out = timeouts_;
  return true;
}

bool SerialPort::SetTimeouts(const Timeouts& t) {
  if (fd_ < 0) return false;
  // Reads are always non-blocking here; the values are kept so that they can be reported and restored.
  timeouts_ = t;
  return true;
}

uint32_t SerialPort::ClearErrors() {
  ErrorCounters now;
  if (fd_ >= 0 && haveCounters_ && counters_(fd_, now)) {
    pendingErrors_ |= ErrorFlagsBetween(lastCounters_, now);
    lastCounters_ = now;
  }
  uint32_t e = pendingErrors_;
  pendingErrors_ = 0;
  return e;
}

long SerialPort::Read(uint8_t* buffer, size_t max) {
  if (fd_ < 0) return -1;
  for (;;) {
    ssize_t n = ::read(fd_, buffer, max);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    lastError_ = errno;
    pendingErrors_ |= kErrorIo;
    return -1;
  }
}

bool SerialPort::Write(const void* data, size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The next user of the port (a terminal program, a GPS daemon) finds it as it was.
  if (original_) ::tcsetattr(fd_, TCSANOW, original_.get());
  original_.reset();
  haveCounters_ = false;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}
