#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "drivers/usb/kx60_records.h"

// Receives what the stream parser cuts out of the detector's byte stream.
class Kx60StreamSink {
 public:
  virtual ~Kx60StreamSink() = default;
  virtual void OnMessage(const KX60_MessageDataType& message) = 0;
  virtual void OnCapture(const KX60_CaptureDataType& capture) = 0;
};

// Unpacks one frame payload (kKx60FramePayloadBytes bytes, without the brackets).
void UnpackKx60Frame(const uint8_t* payload, KX60_CaptureDataType* capture);

// Cuts the detector's byte stream into text lines ("$" or ":" up to a line feed, 7-bit bytes only)
// and capture frames ("[" + 2214 bytes + "]"), whatever the chunking of the reads. Knows nothing of
// where the bytes come from; state carries over between Feed calls.
class Kx60StreamParser {
 public:
  static constexpr size_t kBufferBytes = 3000;
  // The line feed and a zero byte must still fit behind the longest line.
  static constexpr size_t kMaxLineBytes = kBufferBytes - 2;

  struct Counts {
    uint64_t messages = 0;
    uint64_t captures = 0;
    uint64_t droppedLines = 0;   // a byte of 0x80 or above, or longer than kMaxLineBytes
    uint64_t droppedFrames = 0;  // no "]" after the payload
  };

  explicit Kx60StreamParser(Kx60StreamSink& sink) : sink_(sink) {}
  Kx60StreamParser(const Kx60StreamParser&) = delete;
  Kx60StreamParser& operator=(const Kx60StreamParser&) = delete;

  void Reset();
  void Feed(const uint8_t* bytes, size_t count);
  const Counts& counts() const { return counts_; }

 private:
  enum class Mode { Idle, Text, Capture };

  size_t FeedIdle(const uint8_t* bytes, size_t count);
  size_t FeedText(const uint8_t* bytes, size_t count);
  size_t FeedCapture(const uint8_t* bytes, size_t count);
  void EmitMessage();

  Kx60StreamSink& sink_;
  Mode mode_ = Mode::Idle;
  size_t count_ = 0;
  std::array<uint8_t, kBufferBytes> buffer_{};
  KX60_CaptureDataType capture_{};
  Counts counts_;
};
