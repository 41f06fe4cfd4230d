#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "drivers/usb/kx60_records.h"
#include "platform/d2xx_library.h"

// The one KX-60 detector of the process: the D2XX handle, the reader thread that feeds the stream
// parser, and the two record rings it fills. Open, Close, the commands and the fetches are called
// from one caller thread; the reader thread only fills the rings.
class Kx60Device {
 public:
  static constexpr const char* kDescription = "KX-60 Lightning Detector A";
  static constexpr uint32_t kReadBufferBytes = 2048;

  Kx60Device();
  ~Kx60Device();
  Kx60Device(const Kx60Device&) = delete;
  Kx60Device& operator=(const Kx60Device&) = delete;

  // 1 on success; 0 when already open, when the D2XX library or the detector is missing, or when
  // the reader thread cannot start.
  int Open();
  // 1 on success; 0 when not open or when the device close failed (it counts as closed all the same).
  int Close();
  // One D2XX write of the whole text; 1 only when it succeeded and wrote every byte.
  int Write(const void* bytes, size_t count);

  bool MessageReady();
  void PopMessage(KX60_MessageDataType* message);
  bool CaptureReady();
  void PopCapture(KX60_CaptureDataType* capture);

 private:
  struct Rings;

  void ReadLoop(Rings* rings);
  void StopReader();

  std::mutex lifecycle_;  // the caller's side: open state, handle, rings
  D2xxLibrary d2xx_;
  FT_HANDLE handle_ = nullptr;
  bool open_ = false;
  std::unique_ptr<Rings> rings_;

  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex wakeMutex_;
  std::condition_variable wake_;
};
