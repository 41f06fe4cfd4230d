#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Byte access to x86 I/O ports: timer channel 2 (0x42, 0x43), the speaker gate (0x61), ISA cards.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual bool In8(uint16_t port, uint8_t& out) = 0;
  virtual bool Out8(uint16_t port, uint8_t value) = 0;
};

// The kernel's I/O-port device, where the file offset is the port number.
class DevPortIo final : public PortIo {
 public:
  static std::unique_ptr<DevPortIo> Open(const std::filesystem::path& device = "/dev/port");
  ~DevPortIo() override;
  bool In8(uint16_t port, uint8_t& out) override;
  bool Out8(uint16_t port, uint8_t value) override;

 private:
  explicit DevPortIo(int fd) : fd_(fd) {}
  int fd_;
};

// true when the I/O-port device opens for reading.
bool IoDriverPresent(const std::filesystem::path& device = "/dev/port");

// A port map in memory for tests: reads give the last value written (or the preset, or what a
// port's reader hands out, as a card's registers do), and every write is recorded in order. Refusing
// makes every access fail, as without permission.
class FakePortIo final : public PortIo {
 public:
  bool In8(uint16_t port, uint8_t& out) override;
  bool Out8(uint16_t port, uint8_t value) override;
  void Preset(uint16_t port, uint8_t value) { values_[port] = value; }
  void SetReader(uint16_t port, std::function<uint8_t()> reader) { readers_[port] = std::move(reader); }
  void Refuse(bool on) { refuse_ = on; }
  uint8_t Value(uint16_t port) const;
  const std::vector<std::pair<uint16_t, uint8_t>>& Writes() const { return writes_; }
  int Reads(uint16_t port) const;
  void ClearLog() {
    writes_.clear();
    reads_.clear();
  }

 private:
  std::map<uint16_t, uint8_t> values_;
  std::map<uint16_t, std::function<uint8_t()>> readers_;
  std::vector<std::pair<uint16_t, uint8_t>> writes_;
  std::map<uint16_t, int> reads_;
  bool refuse_ = false;
};
