#pragma once
// What every fixture driver library keeps: a log of the calls that change the device, the answer of
// Open, and queued capture records. The test reaches it through the Fixture_ exports.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

// FIXTURE_OMIT names the table position of the one entry this build leaves out (0: none).
#ifndef FIXTURE_OMIT
#define FIXTURE_OMIT 0
#endif
#define FIXTURE_HAS(code) (FIXTURE_OMIT != (code))

namespace fixture {

struct State {
  std::string log;
  int openResult = 1;
  bool open = false;
  int answerAfter = 0;  // StrikeReady polls before an empty queue answers true (older board test)
  std::deque<std::vector<unsigned char>> captures;
};

inline State& Get() {
  static State state;
  return state;
}

inline void Log(const std::string& entry) { Get().log += entry + ";"; }

}  // namespace fixture

FIXTURE_EXPORT void Fixture_Reset() { fixture::Get() = fixture::State{}; }
FIXTURE_EXPORT void Fixture_SetOpenResult(int result) { fixture::Get().openResult = result; }
FIXTURE_EXPORT void Fixture_SetAnswerAfter(int polls) { fixture::Get().answerAfter = polls; }
FIXTURE_EXPORT int Fixture_IsOpen() { return fixture::Get().open ? 1 : 0; }
FIXTURE_EXPORT void Fixture_QueueCapture(const void* bytes, int size) {
  auto* p = static_cast<const unsigned char*>(bytes);
  fixture::Get().captures.emplace_back(p, p + size);
}
// Copies the call log ("Open;Close;...") into buffer and returns its full length.
FIXTURE_EXPORT int Fixture_Log(char* buffer, int size) {
  const std::string& log = fixture::Get().log;
  if (buffer != nullptr && size > 0) {
    size_t n = std::min(log.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, log.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int>(log.size());
}

namespace fixture {

inline int Open() {
  Log("Open");
  if (Get().openResult != 0) Get().open = true;
  return Get().openResult;
}

inline void Close() {
  Log(Get().open ? "Close" : "Close while closed");
  Get().open = false;
}

inline bool Ready() {
  if (!Get().captures.empty()) return true;
  // The answer of a board's self-test trigger: ready once, with nothing to read.
  return Get().answerAfter > 0 && --Get().answerAfter == 0;
}

inline void Take(void* out, size_t size) {
  if (Get().captures.empty()) return;
  auto record = std::move(Get().captures.front());
  Get().captures.pop_front();
  if (!record.empty()) std::memcpy(out, record.data(), std::min(size, record.size()));
}

}  // namespace fixture
