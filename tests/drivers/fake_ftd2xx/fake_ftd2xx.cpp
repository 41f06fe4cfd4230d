// A scripted stand-in for libftd2xx.so. The test queues the chunks that successive reads return
// and reads back every byte written, through the FakeFtd2xx_ control functions.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/d2xx_api.h"

// extern "C" keeps the names unmangled and default visibility keeps them exported, so dlsym finds
// them by their plain D2XX names.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// All calls, test controls and D2XX entries alike, share this one state under its mutex.
struct FakeState {
  std::mutex mutex;
  std::string description = "KX-60 Lightning Detector A";
  bool open = false;
  std::deque<std::string> chunks;  // each read takes from the front chunk only
  // Set true by a queue-status call that saw no queued bytes, and false again whenever a chunk is
  // queued.
  bool drained = true;             // a queue-status call reported 0 after the last read
  std::string written;
  int writeCalls = 0;
  FT_STATUS writeStatus = FT_OK;
  // Each FT_Write accepts this many bytes fewer than it was asked to.
  uint32_t writeShortBy = 0;
  FT_STATUS closeStatus = FT_OK;
  int opens = 0;
  // The largest count any FT_Read asked for, whether or not data was queued.
  uint32_t largestRead = 0;
  // Counts calls made with this fake's handle while no device was open. A foreign handle is not
  // counted.
  int callsWhileClosed = 0;
};

// Never destroyed, so a late call during process exit finds it intact.
FakeState& State() {
  static FakeState* state = new FakeState();
  return *state;
}

// The one device handle this fake hands out.
int g_device;

// Only the address of g_device is a valid handle, and its value is never used.
bool IsOurs(FakeState& s, FT_HANDLE handle) {
  if (handle != &g_device) return false;
  if (!s.open) ++s.callsWhileClosed;
  return s.open;
}

}  // namespace

// ----- control functions for the tests

FAKE_EXPORT void FakeFtd2xx_Reset() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Whether a device is open is the library's business, not the script's: s.open stays.
  s.description = "KX-60 Lightning Detector A";
  s.chunks.clear();
  s.drained = true;
  s.written.clear();
  s.writeCalls = 0;
  s.writeStatus = FT_OK;
  s.writeShortBy = 0;
  s.closeStatus = FT_OK;
  s.opens = 0;
  s.largestRead = 0;
  s.callsWhileClosed = 0;
}

FAKE_EXPORT void FakeFtd2xx_SetDescription(const char* description) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.description = description;
}

FAKE_EXPORT void FakeFtd2xx_QueueChunk(const void* bytes, uint32_t count) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Zero-length chunks are dropped, so the front chunk is never empty. FT_GetQueueStatus relies on
  // this when it reports 0 only for an empty queue.
  if (count == 0) return;
  s.chunks.emplace_back(static_cast<const char*>(bytes), count);
  s.drained = false;
}

// Returns 1 only once every chunk has been read and a later queue-status call has seen 0, so a
// test can wait until the library has polled past its last data.
FAKE_EXPORT int FakeFtd2xx_Drained() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.chunks.empty() && s.drained ? 1 : 0;
}

FAKE_EXPORT uint32_t FakeFtd2xx_Written(char* buffer, uint32_t capacity) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Copies at most capacity bytes but returns the full length, so a null buffer or a short
  // capacity still tells the caller the size.
  if (buffer != nullptr) std::memcpy(buffer, s.written.data(), std::min<size_t>(capacity, s.written.size()));
  return static_cast<uint32_t>(s.written.size());
}

FAKE_EXPORT int FakeFtd2xx_WriteCalls() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.writeCalls;
}

FAKE_EXPORT void FakeFtd2xx_SetWriteResult(FT_STATUS status, uint32_t shortBy) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.writeStatus = status;
  s.writeShortBy = shortBy;
}

FAKE_EXPORT void FakeFtd2xx_SetCloseResult(FT_STATUS status) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.closeStatus = status;
}

FAKE_EXPORT int FakeFtd2xx_IsOpen() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.open ? 1 : 0;
}

FAKE_EXPORT int FakeFtd2xx_Opens() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.opens;
}

FAKE_EXPORT uint32_t FakeFtd2xx_LargestRead() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.largestRead;
}

FAKE_EXPORT int FakeFtd2xx_CallsWhileClosed() {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.callsWhileClosed;
}

// ----- the D2XX entry points

FAKE_EXPORT FT_STATUS FT_OpenEx(void* arg, uint32_t flags, FT_HANDLE* handle) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Checked in order: null arguments give FT_INVALID_PARAMETER, then a wrong flag or description
  // gives FT_DEVICE_NOT_FOUND, then an already open device gives FT_DEVICE_NOT_OPENED.
  if (arg == nullptr || handle == nullptr) return FT_INVALID_PARAMETER;
  if (flags != FT_OPEN_BY_DESCRIPTION || s.description != static_cast<const char*>(arg)) return FT_DEVICE_NOT_FOUND;
  if (s.open) return FT_DEVICE_NOT_OPENED;
  s.open = true;
  ++s.opens;
  *handle = &g_device;
  return FT_OK;
}

FAKE_EXPORT FT_STATUS FT_Close(FT_HANDLE handle) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsOurs(s, handle)) return FT_INVALID_HANDLE;
  // A failing close (an unplugged device, say) still ends the handle.
  s.open = false;
  return s.closeStatus;
}

FAKE_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* queued) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsOurs(s, handle)) return FT_INVALID_HANDLE;
  *queued = s.chunks.empty() ? 0 : static_cast<uint32_t>(s.chunks.front().size());
  if (*queued == 0) s.drained = true;
  return FT_OK;
}

FAKE_EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* got) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsOurs(s, handle)) return FT_INVALID_HANDLE;
  // Recorded before the empty-queue return, so it also covers reads that return nothing.
  s.largestRead = std::max(s.largestRead, count);
  *got = 0;
  // With nothing queued the read returns FT_OK and zero bytes at once rather than blocking.
  if (s.chunks.empty()) return FT_OK;
  std::string& front = s.chunks.front();
  // A read smaller than the front chunk leaves the rest for the next read. For example, a 10-byte
  // chunk read with count 4 returns 4 bytes and keeps 6.
  size_t n = std::min<size_t>(count, front.size());
  std::memcpy(buffer, front.data(), n);
  front.erase(0, n);
  if (front.empty()) s.chunks.pop_front();
  *got = static_cast<uint32_t>(n);
  return FT_OK;
}

FAKE_EXPORT FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* written) {
  FakeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsOurs(s, handle)) return FT_INVALID_HANDLE;
  ++s.writeCalls;
  // The min keeps the subtraction from wrapping. With count 10, shortBy 3 gives 7 bytes and
  // shortBy 20 gives 0.
  uint32_t n = count - std::min(count, s.writeShortBy);
  s.written.append(static_cast<const char*>(buffer), n);
  *written = n;
  // The scripted status is returned even though the accepted bytes were already appended to
  // written.
  return s.writeStatus;
}

// Looked up by the detector library but never called by it.
FAKE_EXPORT FT_STATUS FT_Open(int, FT_HANDLE*) { return FT_DEVICE_NOT_FOUND; }
// These entries exist only so binding finds every name, and each returns an error status.
FAKE_EXPORT FT_STATUS FT_ListDevices(void*, void*, uint32_t) { return FT_OTHER_ERROR; }
FAKE_EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE) { return FT_OTHER_ERROR; }
FAKE_EXPORT FT_STATUS FT_SetBaudRate(FT_HANDLE, uint32_t) { return FT_OTHER_ERROR; }
FAKE_EXPORT FT_STATUS FT_Purge(FT_HANDLE, uint32_t) { return FT_OTHER_ERROR; }
FAKE_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE, uint32_t, uint32_t) { return FT_OTHER_ERROR; }
