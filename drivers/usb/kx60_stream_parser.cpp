/*
 * Turns the raw byte stream into records with a three-mode state machine. Feed hands the remaining
 * bytes to the handler for the current mode, and each handler returns how many bytes it used. A
 * finished line or frame goes to the sink, and the mode then falls back to Idle. count_ and
 * buffer_ hold a partial line or payload across Feed calls, so any split of the stream yields the
 * same records.
 */
#include "drivers/usb/kx60_stream_parser.h"

#include <algorithm>
#include <cstring>

void UnpackKx60Frame(const uint8_t* payload, KX60_CaptureDataType* capture) {
  for (int i = 0; i < kKx60SamplesPerChannel; ++i) {
    const uint8_t* group = payload + 4 * i;
    // Two 12-bit samples share the nibbles of group[0]: the group A3 10 7F 05 gives Channel1 0x310
    // = 784, Channel2 0xA05 = 2565 and Channel3 127.
    capture->Channel1[i] = ((group[0] & 0x0F) << 8) + group[1];
    capture->Channel2[i] = ((group[0] >> 4) << 8) + group[3];
    capture->Channel3[i] = group[2];
  }
  std::memcpy(capture->TimeStamp, payload + 4 * kKx60SamplesPerChannel, kKx60TrailerBytes);
  capture->Padding[0] = 0;
  capture->Padding[1] = 0;
}

void Kx60StreamParser::Reset() {
  mode_ = Mode::Idle;
  count_ = 0;
}

void Kx60StreamParser::Feed(const uint8_t* bytes, size_t count) {
  // Each handler uses at least one byte whenever it is given any, so this loop always ends.
  while (count > 0) {
    size_t used = 0;
    switch (mode_) {
      case Mode::Idle: used = FeedIdle(bytes, count); break;
      case Mode::Text: used = FeedText(bytes, count); break;
      case Mode::Capture: used = FeedCapture(bytes, count); break;
    }
    bytes += used;
    count -= used;
  }
}

size_t Kx60StreamParser::FeedIdle(const uint8_t* bytes, size_t count) {
  // Bytes before the next '$', ':' or '[' are skipped.
  count_ = 0;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (b == '$' || b == ':') {
      buffer_[0] = b;
      count_ = 1;
      mode_ = Mode::Text;
      return i + 1;
    }
    if (b == kKx60FrameOpen) {
      mode_ = Mode::Capture;
      return i + 1;
    }
  }
  return count;
}

size_t Kx60StreamParser::FeedText(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (b == '\n') {
      buffer_[count_] = b;
      buffer_[count_ + 1] = 0;
      EmitMessage();
      mode_ = Mode::Idle;
      return i + 1;
    }
    // A line that could no longer take its line feed and terminator is dropped like a bad one.
    if (b >= 0x80 || count_ >= kMaxLineBytes) {
      ++counts_.droppedLines;
      mode_ = Mode::Idle;
      return i + 1;
    }
    buffer_[count_++] = b;
  }
  return count;
}

size_t Kx60StreamParser::FeedCapture(const uint8_t* bytes, size_t count) {
  if (count_ < static_cast<size_t>(kKx60FramePayloadBytes)) {
    size_t take = std::min(count, kKx60FramePayloadBytes - count_);
    std::memcpy(buffer_.data() + count_, bytes, take);
    count_ += take;
    return take;
  }
  // The byte after the payload closes the frame or spoils it; either way it is used up.
  if (bytes[0] == kKx60FrameClose) {
    UnpackKx60Frame(buffer_.data(), &capture_);
    ++counts_.captures;
    sink_.OnCapture(capture_);
  } else {
    ++counts_.droppedFrames;
  }
  mode_ = Mode::Idle;
  return 1;
}

void Kx60StreamParser::EmitMessage() {
  KX60_MessageDataType message{};
  // Bytes behind the terminator are left zero rather than stale.
  size_t valid = std::min(count_ + 2, sizeof(message.Text));
  std::memcpy(message.Text, buffer_.data(), valid);
  ++counts_.messages;
  sink_.OnMessage(message);
}
