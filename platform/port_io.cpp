/*
 * Byte access to I/O ports in two forms. DevPortIo reads or writes one byte at the port's offset
 * in the kernel's port device through pread and pwrite, so calls share no file position.
 * FakePortIo keeps ports in maps and logs each access for tests. Every access reports failure as
 * false.
 */
#include "platform/port_io.h"

#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<DevPortIo> DevPortIo::Open(const std::filesystem::path& device) {
  int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<DevPortIo>(new DevPortIo(fd));
}

DevPortIo::~DevPortIo() { close(fd_); }

bool DevPortIo::In8(uint16_t port, uint8_t& out) { return pread(fd_, &out, 1, port) == 1; }

bool DevPortIo::Out8(uint16_t port, uint8_t value) { return pwrite(fd_, &value, 1, port) == 1; }

bool IoDriverPresent(const std::filesystem::path& device) {
  int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool FakePortIo::In8(uint16_t port, uint8_t& out) {
  if (refuse_) return false;
  auto reader = readers_.find(port);
  // A port's reader takes precedence over its stored value, and a port never written or preset
  // reads as 0.
  out = reader != readers_.end() ? reader->second() : Value(port);
  ++reads_[port];
  return true;
}

int FakePortIo::Reads(uint16_t port) const {
  auto it = reads_.find(port);
  return it == reads_.end() ? 0 : it->second;
}

bool FakePortIo::Out8(uint16_t port, uint8_t value) {
  if (refuse_) return false;
  values_[port] = value;
  writes_.emplace_back(port, value);
  return true;
}

uint8_t FakePortIo::Value(uint16_t port) const {
  auto it = values_.find(port);
  return it == values_.end() ? 0 : it->second;
}
