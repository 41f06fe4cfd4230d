/*
 * Runs one detector session. Open binds the D2XX library, opens the device by its description,
 * builds fresh Rings and starts the reader thread. The reader polls the device queue and feeds
 * each read to the parser, whose sink callbacks push into the two rings. The caller drains those
 * rings through the Ready and Pop methods under lifecycle_. Close joins the reader before closing
 * the handle. Apart from the rings, which lock themselves, the two threads share only stop_ and
 * the wake_ condition.
 */
#include "drivers/usb/kx60_device.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "drivers/usb/kx60_record_ring.h"
#include "drivers/usb/kx60_stream_parser.h"

// Everything that lives from an open to a close. The parser runs on the reader thread only.
struct Kx60Device::Rings final : Kx60StreamSink {
  Kx60RecordRing<KX60_CaptureDataType> captures;
  Kx60RecordRing<KX60_MessageDataType> messages;
  Kx60StreamParser parser{*this};

  void OnMessage(const KX60_MessageDataType& message) override { messages.Push(message); }
  // Called from parser.Feed on the reader thread. A full ring drops its oldest record, so the
  // reader never waits for the caller.
  void OnCapture(const KX60_CaptureDataType& capture) override { captures.Push(capture); }
};

Kx60Device::Kx60Device() = default;
Kx60Device::~Kx60Device() { StopReader(); }

int Kx60Device::Open() {
  std::lock_guard<std::mutex> lock(lifecycle_);
  if (open_) return 0;
  // Whether every name was bound does not matter here: an unbound entry fails the open below.
  d2xx_.Bind();
  FT_HANDLE handle = nullptr;
  if (d2xx_.OpenEx(kDescription, FT_OPEN_BY_DESCRIPTION, &handle) != FT_OK) return 0;
  try {
    rings_ = std::make_unique<Rings>();
    // Cleared before the thread starts, because otherwise the flag left by the last Close would
    // end the new reader at once.
    stop_ = false;
    handle_ = handle;
    // handle_ and the rings are set before the thread starts, and the reader gets the raw Rings
    // pointer, so it never touches rings_ or lifecycle_.
    reader_ = std::thread(&Kx60Device::ReadLoop, this, rings_.get());
  } catch (const std::exception&) {
    d2xx_.Close(handle);
    handle_ = nullptr;
    rings_.reset();
    return 0;
  }
  open_ = true;
  return 1;
}

int Kx60Device::Close() {
  std::lock_guard<std::mutex> lock(lifecycle_);
  if (!open_) return 0;
  // The reader is joined before the device close, so it never polls a closed handle.
  StopReader();
  open_ = false;
  FT_STATUS status = d2xx_.Close(handle_);
  handle_ = nullptr;
  if (status != FT_OK) return 0;  // the records stay readable until the next open
  rings_.reset();
  return 1;
}

void Kx60Device::StopReader() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    // Set under wakeMutex_ so the reader cannot test the predicate, miss this notify and then
    // sleep the full wait.
    stop_ = true;
  }
  wake_.notify_all();
  if (reader_.joinable()) reader_.join();
}

int Kx60Device::Write(const void* bytes, size_t count) {
  std::lock_guard<std::mutex> lock(lifecycle_);
  // D2XX takes a 32-bit count, so a longer buffer is refused rather than truncated by the cast
  // below.
  if (!open_ || count > UINT32_MAX) return 0;
  uint32_t written = 0;
  FT_STATUS status = d2xx_.Write(handle_, bytes, static_cast<uint32_t>(count), &written);
  return status == FT_OK && written == count ? 1 : 0;
}

bool Kx60Device::MessageReady() {
  std::lock_guard<std::mutex> lock(lifecycle_);
  return rings_ && !rings_->messages.Empty();
}

void Kx60Device::PopMessage(KX60_MessageDataType* message) {
  std::lock_guard<std::mutex> lock(lifecycle_);
  if (rings_ && message) rings_->messages.Pop(message);
}

bool Kx60Device::CaptureReady() {
  std::lock_guard<std::mutex> lock(lifecycle_);
  return rings_ && !rings_->captures.Empty();
}

void Kx60Device::PopCapture(KX60_CaptureDataType* capture) {
  std::lock_guard<std::mutex> lock(lifecycle_);
  if (rings_ && capture) rings_->captures.Pop(capture);
}

void Kx60Device::ReadLoop(Rings* rings) {
  // Nothing may escape a thread of a library; a failure here just ends the reading.
  try {
    uint8_t buffer[kReadBufferBytes];
    while (!stop_) {
      uint32_t queued = 0;
      while (!stop_ && d2xx_.GetQueueStatus(handle_, &queued) == FT_OK && queued != 0) {
        uint32_t want = queued > kReadBufferBytes ? kReadBufferBytes - 1 : queued;
        uint32_t got = 0;
        if (d2xx_.Read(handle_, buffer, want, &got) != FT_OK) break;
        // min keeps the parser within what was requested, even if a larger count comes back.
        rings->parser.Feed(buffer, std::min(got, want));
        queued = 0;
      }
      std::unique_lock<std::mutex> lock(wakeMutex_);
      // Sleeps up to 10 ms between polls and wakes at once when StopReader sets stop_.
      wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_.load(); });
    }
  } catch (...) {
  }
}
