// A KX60_DLL stand-in with the plain export names; one build per left-out entry.
#include "tests/drivers/acq_fixtures/fixture_state.h"

// KX60_GetMessageData only takes a pointer to this type, and the stub never dereferences it, so
// the type is only declared.
struct KX60_MessageDataType;
// Size of one USB capture record: Take copies at most this many bytes of the front queued record.
// The binding test expects a capture buffer of 512 such records.
constexpr size_t kUsbCaptureBytes = 6312;

#if FIXTURE_HAS(1)
FIXTURE_EXPORT int KX60_Open() { return fixture::Open(); }
#endif
#if FIXTURE_HAS(2)
FIXTURE_EXPORT int KX60_SetTriggerLevel(unsigned char level) {
  fixture::Log("SetTriggerLevel " + std::to_string(level));
  return 1;
}
#endif
#if FIXTURE_HAS(3)
FIXTURE_EXPORT int KX60_KeepAlive() {
  fixture::Log("KeepAlive");
  return 1;
}
#endif
#if FIXTURE_HAS(4)
FIXTURE_EXPORT int KX60_ForceTrigger() { return 1; }
#endif
#if FIXTURE_HAS(5)
FIXTURE_EXPORT int KX60_RawDataOn() { return 1; }
#endif
#if FIXTURE_HAS(6)
FIXTURE_EXPORT int KX60_RawDataOff() { return 1; }
#endif
#if FIXTURE_HAS(7)
// Always false, so no message is ever reported and KX60_GetMessageData is never needed for data.
FIXTURE_EXPORT bool KX60_MessageReady() { return false; }
#endif
#if FIXTURE_HAS(8)
FIXTURE_EXPORT bool KX60_CaptureReady() { return fixture::Ready(); }
#endif
#if FIXTURE_HAS(9)
FIXTURE_EXPORT void KX60_GetMessageData(KX60_MessageDataType*) {}
#endif
#if FIXTURE_HAS(10)
FIXTURE_EXPORT void KX60_GetCaptureData(void* capture) { fixture::Take(capture, kUsbCaptureBytes); }
#endif
#if FIXTURE_HAS(11)
// The text is logged as given, so connect settings show up as entries like "Command CAD 31;".
FIXTURE_EXPORT int KX60_Command(char* text) {
  fixture::Log(std::string("Command ") + text);
  return 1;
}
#endif
#if FIXTURE_HAS(12)
FIXTURE_EXPORT int KX60_Close() {
  fixture::Close();
  return 1;
}
#endif
