/*
 * Shared helpers for the KX-60 tests. Kx60Library opens KX60_DLL.so and the fake libftd2xx.so with
 * dlopen and binds each named export to a function pointer. MakePayload and MakeFrame build the
 * wire bytes of a capture from a seed, and ExpectCapture checks an unpacked record against that
 * same seed. Tests reach the library only through Get, which loads it on the first call. Any
 * export that is not found stays a null pointer and is recorded as a test failure.
 */
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "drivers/usb/kx60_records.h"
#include "platform/d2xx_api.h"
#include "tests/support/thread_wait.h"

namespace kx60test {

// KX60_DLL.so as the main program loads it, and the control functions of the fake D2XX library
// that KX60_DLL.so is pointed at.
struct Kx60Library {
  // Entry points of KX60_DLL.so. Each stays null until Load finds it.
  int (*Open)() = nullptr;
  int (*Close)() = nullptr;
  int (*SetTriggerLevel)(unsigned char) = nullptr;
  int (*ForceTrigger)() = nullptr;
  int (*KeepAlive)() = nullptr;
  int (*RawDataOn)() = nullptr;
  int (*RawDataOff)() = nullptr;
  int (*Command)(char*) = nullptr;
  bool (*MessageReady)() = nullptr;
  void (*GetMessageData)(KX60_MessageDataType*) = nullptr;
  bool (*CaptureReady)() = nullptr;
  void (*GetCaptureData)(KX60_CaptureDataType*) = nullptr;
  KX60_tTIMESTAMPINFO (*ExtractGZ48Data)(KX60_CaptureDataType*) = nullptr;

  // Control functions of the fake D2XX library. The tests use them to script reads, write results
  // and close results, and to inspect what the driver did.
  void (*FakeReset)() = nullptr;
  void (*FakeSetDescription)(const char*) = nullptr;
  void (*FakeQueueChunk)(const void*, uint32_t) = nullptr;
  int (*FakeDrained)() = nullptr;
  uint32_t (*FakeWritten)(char*, uint32_t) = nullptr;
  int (*FakeWriteCalls)() = nullptr;
  void (*FakeSetWriteResult)(FT_STATUS, uint32_t) = nullptr;
  void (*FakeSetCloseResult)(FT_STATUS) = nullptr;
  int (*FakeIsOpen)() = nullptr;
  int (*FakeOpens)() = nullptr;
  uint32_t (*FakeLargestRead)() = nullptr;
  int (*FakeCallsWhileClosed)() = nullptr;

  // Loaded once per test process and never unloaded, as the main program keeps it.
  static Kx60Library& Get() {
    // A function-local static, so Load runs only on the first call. Every later call returns the
    // same object, even a half-bound one from a failed load, whose null pointers then show up in
    // each test.
    static Kx60Library* library = Load();
    return *library;
  }

  std::string Written() const {
    // Takes two calls. The first, with no buffer, is used only for the total number of bytes
    // written. The second copies that many bytes into the string.
    std::string bytes(FakeWritten(nullptr, 0), '\0');
    FakeWritten(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }
  // Hands the fake one chunk. The reader gets it back in reads of at most the size it asks for.
  void Queue(const std::string& bytes) const { FakeQueueChunk(bytes.data(), static_cast<uint32_t>(bytes.size())); }

 private:
  // Converts the dlsym result to the exact pointer type. A missing name adds a non-fatal failure
  // and leaves the pointer null, so the remaining binds still run.
  template <typename Fn>
  static void Bind(void* module, const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(dlsym(module, name));
    if (*fn == nullptr) ADD_FAILURE() << "missing export " << name;
  }

  // The object is returned even when a dlopen fails, so Get always has something to hand out.
  // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps these symbols out of the
  // global namespace.
  static Kx60Library* Load() {
    auto* l = new Kx60Library();
    // ZV_TEST_BIN_DIR and ZV_FAKE_FTD2XX_DIR are compile-time paths to the build output.
    std::string dllPath = std::string(ZV_TEST_BIN_DIR) + "/KX60_DLL.so";
    void* dll = dlopen(dllPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dll == nullptr) {
      ADD_FAILURE() << dlerror();
      return l;
    }
    std::string fakePath = std::string(ZV_FAKE_FTD2XX_DIR) + "/libftd2xx.so";
    void* fake = dlopen(fakePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fake == nullptr) {
      ADD_FAILURE() << dlerror();
      return l;
    }
    Bind(dll, "KX60_Open", &l->Open);
    Bind(dll, "KX60_Close", &l->Close);
    Bind(dll, "KX60_SetTriggerLevel", &l->SetTriggerLevel);
    Bind(dll, "KX60_ForceTrigger", &l->ForceTrigger);
    Bind(dll, "KX60_KeepAlive", &l->KeepAlive);
    Bind(dll, "KX60_RawDataOn", &l->RawDataOn);
    Bind(dll, "KX60_RawDataOff", &l->RawDataOff);
    Bind(dll, "KX60_Command", &l->Command);
    Bind(dll, "KX60_MessageReady", &l->MessageReady);
    Bind(dll, "KX60_GetMessageData", &l->GetMessageData);
    Bind(dll, "KX60_CaptureReady", &l->CaptureReady);
    Bind(dll, "KX60_GetCaptureData", &l->GetCaptureData);
    Bind(dll, "KX60_ExtractGZ48Data", &l->ExtractGZ48Data);
    Bind(fake, "FakeFtd2xx_Reset", &l->FakeReset);
    Bind(fake, "FakeFtd2xx_SetDescription", &l->FakeSetDescription);
    Bind(fake, "FakeFtd2xx_QueueChunk", &l->FakeQueueChunk);
    Bind(fake, "FakeFtd2xx_Drained", &l->FakeDrained);
    Bind(fake, "FakeFtd2xx_Written", &l->FakeWritten);
    Bind(fake, "FakeFtd2xx_WriteCalls", &l->FakeWriteCalls);
    Bind(fake, "FakeFtd2xx_SetWriteResult", &l->FakeSetWriteResult);
    Bind(fake, "FakeFtd2xx_SetCloseResult", &l->FakeSetCloseResult);
    Bind(fake, "FakeFtd2xx_IsOpen", &l->FakeIsOpen);
    Bind(fake, "FakeFtd2xx_Opens", &l->FakeOpens);
    Bind(fake, "FakeFtd2xx_LargestRead", &l->FakeLargestRead);
    Bind(fake, "FakeFtd2xx_CallsWhileClosed", &l->FakeCallsWhileClosed);
    return l;
  }
};

using zvtest::ThreadCount;
using zvtest::WaitUntil;

// The wire payload (without brackets) whose sample i packs channel values derived from i and
// `seed`, and whose trailer byte j is (j * 7 + seed) & 0xFF.
inline std::string MakePayload(int seed) {
  std::string payload;
  payload.reserve(kKx60FramePayloadBytes);
  for (int i = 0; i < kKx60SamplesPerChannel; ++i) {
    // Channels 1 and 2 are 12-bit values and channel 3 is 8-bit. Channel 2 counts down from 4095.
    // For seed 1 and i = 2: c1 = 0x011, c2 = 4084 = 0xFF4 and c3 = 3, which gives the bytes 0xF0,
    // 0x11, 0x03, 0xF4.
    int c1 = (i * 8 + seed) & 0xFFF;
    int c2 = (4095 - i * 5 - seed) & 0xFFF;
    int c3 = (i + seed) & 0xFF;
    payload += static_cast<char>(((c2 >> 8) << 4) | (c1 >> 8));
    payload += static_cast<char>(c1 & 0xFF);
    payload += static_cast<char>(c3);
    payload += static_cast<char>(c2 & 0xFF);
  }
  // The trailer follows the samples. ExpectCapture finds these bytes in TimeStamp.
  for (int j = 0; j < kKx60TrailerBytes; ++j) payload += static_cast<char>((j * 7 + seed) & 0xFF);
  return payload;
}

// The frame as the detector sends it: the payload between "[" and "]".
inline std::string MakeFrame(int seed) { return "[" + MakePayload(seed) + "]"; }

// Checks every unpacked value of a capture against MakePayload(seed).
inline void ExpectCapture(const KX60_CaptureDataType& capture, int seed) {
  // Counts mismatches instead of checking each value separately, so a wrong capture gives one
  // failure line rather than thousands.
  int wrong = 0;
  for (int i = 0; i < kKx60SamplesPerChannel; ++i) {
    wrong += capture.Channel1[i] != ((i * 8 + seed) & 0xFFF);
    wrong += capture.Channel2[i] != ((4095 - i * 5 - seed) & 0xFFF);
    wrong += capture.Channel3[i] != ((i + seed) & 0xFF);
  }
  // The trailer bytes have to arrive unchanged in TimeStamp.
  for (int j = 0; j < kKx60TrailerBytes; ++j) wrong += capture.TimeStamp[j] != ((j * 7 + seed) & 0xFF);
  EXPECT_EQ(wrong, 0) << "capture differs from frame " << seed;
}

}  // namespace kx60test
