/*
 * Exposes the single process-wide Kx60Device as plain C functions. Each command export formats one
 * line of text and sends it with one device write. The fetch exports forward to the device's ring
 * queries. Every call into the device goes through Guarded, so an exception comes back as that
 * export's failure value.
 */
#include "drivers/usb/kx60_dll.h"

#include <cstdio>
#include <cstring>

#include "drivers/usb/kx60_device.h"
#include "drivers/usb/kx60_timestamp.h"

namespace {

// Longest free-text command; a longer text is refused rather than cut.
constexpr size_t kMaxCommandText = 255;

// One detector per process. Never destroyed: a reader thread must not meet a half-torn-down
// device while the process exits.
Kx60Device& Device() {
  static Kx60Device* device = new Kx60Device();
  return *device;
}

// No exception leaves the library: a failure becomes the export's failure value.
template <typename Fn, typename Result>
Result Guarded(Fn fn, Result failure) {
  try {
    return fn();
  } catch (...) {
    return failure;
  }
}

int WriteText(const char* text) {
  return Guarded([&] { return Device().Write(text, std::strlen(text)); }, 0);
}

}  // namespace

KX60_EXPORT int KX60_Open() { return Guarded([] { return Device().Open(); }, 0); }

KX60_EXPORT int KX60_Close() { return Guarded([] { return Device().Close(); }, 0); }

KX60_EXPORT int KX60_SetTriggerLevel(unsigned char level) {
  char text[16];
  // The longest text is "SQ 255\n", seven characters, so the 16-byte buffer never cuts the
  // command.
  std::snprintf(text, sizeof(text), "SQ %d\n", static_cast<int>(level));
  return WriteText(text);
}

KX60_EXPORT int KX60_ForceTrigger() { return WriteText("FT\n"); }

KX60_EXPORT int KX60_KeepAlive() { return WriteText("KA\n"); }

KX60_EXPORT int KX60_RawDataOn() { return WriteText("RAW 1\n"); }

KX60_EXPORT int KX60_RawDataOff() { return WriteText("RAW 0\n"); }

KX60_EXPORT int KX60_Command(char* text) {
  if (text == nullptr) return 0;
  // The limit of 256 stops the scan one byte past the longest allowed text.
  size_t length = strnlen(text, kMaxCommandText + 1);
  if (length > kMaxCommandText) return 0;
  // Room for 255 text bytes, the line feed and the zero: a 255-byte text becomes 256 characters
  // plus the terminator.
  char line[kMaxCommandText + 2];
  std::snprintf(line, sizeof(line), "%.*s\n", static_cast<int>(length), text);
  return WriteText(line);
}

KX60_EXPORT bool KX60_MessageReady() { return Guarded([] { return Device().MessageReady(); }, false); }

KX60_EXPORT void KX60_GetMessageData(KX60_MessageDataType* message) {
  // Pop on an empty ring leaves *message untouched, so a call made with no message ready returns
  // the caller's buffer unchanged.
  Guarded([&] { Device().PopMessage(message); return 0; }, 0);
}

KX60_EXPORT bool KX60_CaptureReady() { return Guarded([] { return Device().CaptureReady(); }, false); }

KX60_EXPORT void KX60_GetCaptureData(KX60_CaptureDataType* capture) {
  Guarded([&] { Device().PopCapture(capture); return 0; }, 0);
}

KX60_EXPORT KX60_tTIMESTAMPINFO KX60_ExtractGZ48Data(KX60_CaptureDataType* capture) {
  // Decodes only the bytes of the given capture, so no open device is needed.
  if (capture == nullptr) return KX60_tTIMESTAMPINFO{};
  return DecodeKx60TimeStamp(capture->TimeStamp);
}
