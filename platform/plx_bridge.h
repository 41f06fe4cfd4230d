#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The PLX PCI 9050 bridge of the Helvarix board: 16- and 32-bit accesses to its address spaces.
// Address space 0 holds the bridge's local configuration registers; address space 2 is the board's
// local bus. Every access returns false when the device does not answer.
class PlxBridge {
 public:
  static constexpr uint16_t kVendorId = 0x10B5;
  static constexpr uint16_t kDeviceId = 0x9050;
  static constexpr int kRegisterSpace = 0;
  static constexpr int kLocalSpace = 2;
  static constexpr uint32_t kCntrl = 0x50;              // control register in address space 0
  static constexpr uint32_t kUser0Data = 1u << 2;       // CNTRL: USER0 pin, 0 while a capture waits
  static constexpr uint32_t kUser2Data = 1u << 8;       // CNTRL: USER2 pin, the re-arm strobe

  virtual ~PlxBridge() = default;
  virtual bool Read16(int space, uint32_t offset, uint16_t& out) = 0;
  virtual bool Write16(int space, uint32_t offset, uint16_t value) = 0;
  virtual bool Read32(int space, uint32_t offset, uint32_t& out) = 0;
  virtual bool Write32(int space, uint32_t offset, uint32_t value) = 0;
};

// The board's local-bus map behind address space 2.
namespace HelvarixLocal {
constexpr uint32_t kChannel1 = 0;  // read: channel 1 sample (bits 0-7) and E-field (bit 8); write: squelch
constexpr uint32_t kChannel2 = 2;  // read: channel 2 sample (bits 0-7); write: force a trigger
constexpr uint32_t kInit = 4;      // write 0 after open
constexpr int kSamples = 512;
}  // namespace HelvarixLocal

// The first PCI device 10b5:9050 below <root>/bus/pci/devices (devices in name order), reached through
// its sysfs resourceN files: memory spaces are mapped, I/O spaces are read and written with
// pread/pwrite. The root is "/sys" on a real machine; tests point it at a tree of plain files.
class SysfsPlxBridge final : public PlxBridge {
 public:
  static std::unique_ptr<SysfsPlxBridge> OpenFirst(const std::filesystem::path& sysfsRoot = "/sys");
  ~SysfsPlxBridge() override;

  // The device's folder name, for example "0000:03:00.0".
  const std::string& DeviceName() const { return name_; }

  bool Read16(int space, uint32_t offset, uint16_t& out) override;
  bool Write16(int space, uint32_t offset, uint16_t value) override;
  bool Read32(int space, uint32_t offset, uint32_t& out) override;
  bool Write32(int space, uint32_t offset, uint32_t value) override;

 private:
  struct Space {
    int fd = -1;
    uint64_t size = 0;
    void* map = nullptr;  // memory spaces only: the pages mapped
    uint64_t mapLength = 0;
    void* window = nullptr;  // where the space starts inside the mapping
  };
  SysfsPlxBridge() = default;
  Space* Get(int space);
  bool Access(int space, uint32_t offset, void* value, size_t width, bool write);

  std::string name_;
  std::filesystem::path folder_;
  std::array<Space, 6> spaces_{};
  std::array<bool, 6> tried_{};
};

// A Helvarix board held in memory, for tests and for running the program without the card.
// After initialisation it waits for a strike; it captures when a force trigger is written or after
// AutoTriggerPolls reads of CNTRL, then shows USER0 low until the next re-arm (a write to local
// address 0 while USER2 is low). Samples are read one word per access from local addresses 0 and 2.
class SimulatedPlxBridge final : public PlxBridge {
 public:
  struct Access {
    bool write = false;
    int width = 16;
    int space = 0;
    uint32_t offset = 0;
    uint32_t value = 0;
    bool operator==(const Access&) const = default;
  };

  // Word i of channel 1 (with the E-field in bit 8) or channel 2 of the n-th capture (n from 1):
  // a decaying oscillation whose bearing turns from one capture to the next.
  static uint16_t CaptureWord(int capture, int channel, int index);

  bool Read16(int space, uint32_t offset, uint16_t& out) override;
  bool Write16(int space, uint32_t offset, uint16_t value) override;
  bool Read32(int space, uint32_t offset, uint32_t& out) override;
  bool Write32(int space, uint32_t offset, uint32_t value) override;

  // 0 = capture only on a force trigger.
  void SetAutoTriggerPolls(int polls) { autoTriggerPolls_ = polls; }
  // Records every access while on (tests check the order of the protocol).
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<Access>& Accesses() const { return accesses_; }
  void ClearAccesses() { accesses_.clear(); }

  bool Initialised() const { return initialised_; }
  int Captures() const { return captures_; }
  int Rearms() const { return rearms_; }
  uint16_t LastSquelch() const { return lastSquelch_; }

 private:
  void Record(bool write, int width, int space, uint32_t offset, uint32_t value);
  void Capture();
  void Arm();

  uint32_t cntrl_ = PlxBridge::kUser2Data;
  bool initialised_ = false;
  bool ready_ = false;
  int pollsSinceArm_ = 0;
  int autoTriggerPolls_ = 200;
  int captures_ = 0;
  int rearms_ = 0;
  uint16_t lastSquelch_ = 0;
  int next1_ = 0;
  int next2_ = 0;
  bool recording_ = false;
  std::vector<Access> accesses_;
};
