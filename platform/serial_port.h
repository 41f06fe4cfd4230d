#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A serial port as the detector link needs it: opened exclusively, 9600 baud 8N1 raw, no flow control,
// and non-blocking reads that return at once with what has arrived. Pseudo-terminals work the same.
struct termios;

class SerialPort {
 public:
  // The time-outs of the port, in the classic COMMTIMEOUTS form (kept so that a close can restore them).
  struct Timeouts {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
  };
  // Error flags that ClearErrors reports.
  static constexpr uint32_t kErrorOverrun = 0x1;
  static constexpr uint32_t kErrorIo = 0x2;
  static constexpr uint32_t kErrorFrame = 0x4;  // framing or parity: the byte was damaged on the line

  // The driver's running error counts (TIOCGICOUNT). Pseudo-terminals and drivers without the counts
  // report nothing, and then no overrun or framing error is ever flagged.
  struct ErrorCounters {
    uint32_t overrun = 0;  // hardware and buffer overruns
    uint32_t frame = 0;    // framing and parity errors
  };
  using CounterSource = std::function<bool(int fd, ErrorCounters& out)>;
  // The flags for the counts that grew from before to now (the counts wrap).
  static uint32_t ErrorFlagsBetween(const ErrorCounters& before, const ErrorCounters& now);
  // Replaces the driver query, for tests; an empty function restores it.
  void SetCounterSource(CounterSource source);

  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device for reading and writing, exclusively. false when it is missing or in use.
  // Its terminal settings as found are put back by Close.
  bool Open(const std::string& device);
  // 9600 baud, 8 data bits, no parity, 1 stop bit, raw, no flow control.
  bool Configure();
  bool GetTimeouts(Timeouts& out) const;
  // ReadIntervalTimeout = MAXDWORD with the rest 0 means: return at once with what is there.
  bool SetTimeouts(const Timeouts& t);
  // Returns the error flags seen since the last call and clears them.
  uint32_t ClearErrors();
  // Reads what has arrived, up to max bytes. 0 when nothing is there; -1 on an error (or a closed port).
  long Read(uint8_t* buffer, size_t max);
  // Writes all bytes; false on an error or a short write.
  bool Write(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int LastError() const { return lastError_; }

 private:
  int fd_ = -1;
  int lastError_ = 0;
  uint32_t pendingErrors_ = 0;
  Timeouts timeouts_;
  std::unique_ptr<termios> original_;  // settings as found at open; null when they could not be read
  CounterSource counters_;
  bool haveCounters_ = false;
  ErrorCounters lastCounters_;
};
