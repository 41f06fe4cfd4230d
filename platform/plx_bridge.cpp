/*
 * Reaches the PLX 9050 bridge either through Linux sysfs or through an in-memory board.
 * SysfsPlxBridge finds the first matching PCI device, opens each resource file on first use, maps
 * memory spaces and uses pread/pwrite for the rest, and checks width, alignment and size on every
 * access. SimulatedPlxBridge plays the board's protocol: an init write arms it, a force trigger or
 * enough CNTRL polls make a capture, USER0 reads low while a capture waits, and a write to local
 * address 0 with USER2 low re-arms it. Sample words are made up from the capture number, the
 * channel and the index.
 */
#include "platform/plx_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kIoResource = 0x100;   // IORESOURCE_IO in the sysfs "resource" flags
constexpr uint64_t kMemResource = 0x200;  // IORESOURCE_MEM

// Reads a sysfs id file ("0x10b5\n"); -1 when missing or not a number.
long ReadIdFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return -1;
  char* end = nullptr;
  // Base 16 accepts "0x10b5" and "10b5" alike; any trailing character that is not hex makes the id
  // -1.
  long v = std::strtol(text.c_str(), &end, 16);
  return end && *end == '\0' ? v : -1;
}

// Line n of the device's "resource" file: start, end and flags of BAR n.
bool ReadResourceLine(const std::filesystem::path& folder, int bar, uint64_t& start, uint64_t& size,
                      uint64_t& flags) {
  std::ifstream in(folder / "resource");
  std::string line;
  // The loop ends holding line number bar, counted from 0; a file with fewer lines fails.
  for (int i = 0; i <= bar; ++i)
    if (!std::getline(in, line)) return false;
  unsigned long long first = 0, end = 0, f = 0;
  if (std::sscanf(line.c_str(), "%llx %llx %llx", &first, &end, &f) != 3) return false;
  // An all-zero line, an unused BAR, gives size 0. Example: start 0xfebf0000 and end 0xfebf007f
  // give size 0x80, 128 bytes.
  size = end >= first && (first || end) ? end - first + 1 : 0;
  start = first;
  flags = f;
  return true;
}

}  // namespace

std::unique_ptr<SysfsPlxBridge> SysfsPlxBridge::OpenFirst(const std::filesystem::path& sysfsRoot) {
  std::error_code ec;
  std::vector<std::filesystem::path> devices;
  for (const auto& entry : std::filesystem::directory_iterator(sysfsRoot / "bus" / "pci" / "devices", ec))
    devices.push_back(entry.path());
  // Sorted so the same device is picked on every run, whatever order the folder lists them in.
  std::sort(devices.begin(), devices.end());
  for (const auto& folder : devices) {
    if (ReadIdFile(folder / "vendor") != kVendorId || ReadIdFile(folder / "device") != kDeviceId) continue;
    std::unique_ptr<SysfsPlxBridge> bridge(new SysfsPlxBridge());
    bridge->folder_ = folder;
    bridge->name_ = folder.filename().string();
    // The bridge is usable only when both spaces the board needs can be opened.
    if (!bridge->Get(kRegisterSpace) || !bridge->Get(kLocalSpace)) return nullptr;
    return bridge;
  }
  return nullptr;
}

SysfsPlxBridge::~SysfsPlxBridge() {
  for (auto& s : spaces_) {
    if (s.map) munmap(s.map, s.mapLength);
    if (s.fd >= 0) close(s.fd);
  }
}

SysfsPlxBridge::Space* SysfsPlxBridge::Get(int space) {
  // The index must lie within the six BARs that spaces_ and tried_ hold.
  if (space < 0 || space >= static_cast<int>(spaces_.size())) return nullptr;
  Space& s = spaces_[space];
  if (s.fd >= 0) return &s;
  // A space that failed once is not opened again on later accesses.
  if (tried_[space]) return nullptr;
  tried_[space] = true;
  auto path = folder_ / ("resource" + std::to_string(space));
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  uint64_t start = 0, size = 0, flags = 0;
  bool known = ReadResourceLine(folder_, space, start, size, flags);
  struct stat st{};
  // When the resource line is missing or gives no size, the size of a plain resource file is used.
  if (size == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<uint64_t>(st.st_size);
  }
  if (size == 0) {
    close(fd);
    return nullptr;
  }
  s.fd = fd;
  s.size = size;
  // sysfs serves memory BARs only through mmap; I/O BARs only through read and write. A mapping
  // starts at the page that holds the window, so a window smaller than a page (the bridge's 128
  // registers) sits at its start's offset within that page.
  if (known && (flags & kMemResource) && !(flags & kIoResource)) {
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Example with 4096-byte pages: a start ending in 0x080 gives inPage 128; with size 128,
    // length is (128 + 128 + 4095) / 4096 pages, one page, and window lies 128 bytes into it.
    const uint64_t inPage = start & (page - 1);
    const uint64_t length = (inPage + size + page - 1) / page * page;
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // When mapping fails, map stays null and accesses go through pread/pwrite on the same
    // descriptor.
    if (map != MAP_FAILED) {
      s.map = map;
      s.mapLength = length;
      s.window = static_cast<unsigned char*>(map) + inPage;
    }
  }
  return &s;
}

bool SysfsPlxBridge::Access(int space, uint32_t offset, void* value, size_t width, bool write) {
  Space* s = Get(space);
  // Summed in 64 bits so a large offset cannot wrap; with size 128, a 2-byte access at 126 passes
  // and one at 128 fails.
  if (!s || static_cast<uint64_t>(offset) + width > s->size) return false;
  if (s->map) {
    // Device registers: one access of the full width, never split or merged by the compiler.
    auto* base = static_cast<volatile unsigned char*>(s->window) + offset;
    if (width == 2) {
      auto* p = reinterpret_cast<volatile uint16_t*>(base);
      if (write) *p = *static_cast<uint16_t*>(value);
      else *static_cast<uint16_t*>(value) = *p;
    } else {
      auto* p = reinterpret_cast<volatile uint32_t*>(base);
      if (write) *p = *static_cast<uint32_t*>(value);
      else *static_cast<uint32_t*>(value) = *p;
    }
    return true;
  }
  ssize_t rc = write ? pwrite(s->fd, value, width, offset) : pread(s->fd, value, width, offset);
  // A short read or write counts as failure.
  return rc == static_cast<ssize_t>(width);
}

bool SysfsPlxBridge::Read16(int space, uint32_t offset, uint16_t& out) {
  // A misaligned offset fails before the device is touched; the 32-bit calls need offsets
  // divisible by 4.
  return offset % 2 == 0 && Access(space, offset, &out, 2, false);
}
bool SysfsPlxBridge::Write16(int space, uint32_t offset, uint16_t value) {
  return offset % 2 == 0 && Access(space, offset, &value, 2, true);
}
bool SysfsPlxBridge::Read32(int space, uint32_t offset, uint32_t& out) {
  return offset % 4 == 0 && Access(space, offset, &out, 4, false);
}
bool SysfsPlxBridge::Write32(int space, uint32_t offset, uint32_t value) {
  return offset % 4 == 0 && Access(space, offset, &value, 4, true);
}

// ----- simulated board

uint16_t SimulatedPlxBridge::CaptureWord(int capture, int channel, int index) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr int kOnset = 100;  // pre-trigger samples of quiet baseline
  // The bearing turns by 37 degrees per capture: capture 1 at 37, capture 2 at 74.
  double bearing = 2.0 * kPi * ((capture * 37) % 360) / 360.0;
  double wave = 0.0;
  // Before index 100 wave is 0, so the level is 128 whatever the channel and capture.
  if (index >= kOnset) {
    double t = index - kOnset;
    wave = std::exp(-t / 60.0) * std::sin(2.0 * kPi * t / 40.0);
  }
  // Channel 1 carries the cosine and channel 2 the sine of the bearing, so the two give its
  // direction.
  double gain = channel == 1 ? std::cos(bearing) : std::sin(bearing);
  // Clamped to 0..255 so the sample fits bits 0-7; the truncation to integer drops the fraction.
  double level = std::clamp(128.0 + 110.0 * gain * wave, 0.0, 255.0);
  auto word = static_cast<uint16_t>(level);
  // The E-field rises with the first half wave of a positive stroke (odd captures).
  if (channel == 1 && capture % 2 == 1 && index >= kOnset && index < kOnset + 20) word |= 0x100;
  return word;
}

void SimulatedPlxBridge::Record(bool write, int width, int space, uint32_t offset, uint32_t value) {
  if (recording_) accesses_.push_back({write, width, space, offset, value});
}

void SimulatedPlxBridge::Capture() {
  // Capture numbers start at 1, and reading of both channels starts over at sample 0.
  ++captures_;
  ready_ = true;
  next1_ = next2_ = 0;
}

void SimulatedPlxBridge::Arm() {
  // Clearing ready_ makes CNTRL read USER0 high again, and the poll count restarts for the auto
  // trigger.
  ready_ = false;
  pollsSinceArm_ = 0;
  next1_ = next2_ = 0;
}

bool SimulatedPlxBridge::Read16(int space, uint32_t offset, uint16_t& out) {
  if (space != kLocalSpace) return false;
  if (offset == HelvarixLocal::kChannel1) {
    out = CaptureWord(captures_, 1, next1_);
    // After the 512th sample the index wraps to 0, so a longer read repeats the capture.
    next1_ = (next1_ + 1) % HelvarixLocal::kSamples;
  } else if (offset == HelvarixLocal::kChannel2) {
    out = CaptureWord(captures_, 2, next2_);
    next2_ = (next2_ + 1) % HelvarixLocal::kSamples;
  } else {
    // Any other local address reads 0 and still succeeds.
    out = 0;
  }
  Record(false, 16, space, offset, out);
  return true;
}

bool SimulatedPlxBridge::Write16(int space, uint32_t offset, uint16_t value) {
  if (space != kLocalSpace) return false;
  // Logged before the effect, so the record keeps the order of writes even when a write triggers a
  // capture.
  Record(true, 16, space, offset, value);
  if (offset == HelvarixLocal::kInit) {
    initialised_ = true;
    Arm();
  } else if (offset == HelvarixLocal::kChannel1 && !(cntrl_ & kUser2Data)) {
    lastSquelch_ = value;
    ++rearms_;
    Arm();
  } else if (offset == HelvarixLocal::kChannel2 && initialised_) {
    Capture();
  }
  return true;
}

bool SimulatedPlxBridge::Read32(int space, uint32_t offset, uint32_t& out) {
  if (space != kRegisterSpace) return false;
  if (offset == kCntrl) {
    // Each CNTRL read while armed counts as one poll; with the default 200, the 200th read after
    // arming makes a capture.
    if (initialised_ && !ready_ && autoTriggerPolls_ > 0 && ++pollsSinceArm_ >= autoTriggerPolls_) Capture();
    // USER0 is computed from ready_, not stored: low once a capture is ready, high while armed or
    // before init.
    out = ready_ ? (cntrl_ & ~kUser0Data) : (cntrl_ | kUser0Data);
  } else {
    out = 0;
  }
  Record(false, 32, space, offset, out);
  return true;
}

bool SimulatedPlxBridge::Write32(int space, uint32_t offset, uint32_t value) {
  if (space != kRegisterSpace) return false;
  Record(true, 32, space, offset, value);
  // USER0 is stripped so that a written value cannot fake the capture state; the other bits are
  // kept, USER2 among them.
  if (offset == kCntrl) cntrl_ = value & ~kUser0Data;
  return true;
}
