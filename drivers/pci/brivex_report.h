#pragma once
#include <mutex>
#include <string>

#include "drivers/pci/brivex_records.h"

// Where the library's reports go: the diagnostic output (stderr) and the program's callback.
// Never a modal box: reports come from the receive thread too, which must not stop for a click.
class BrivexReporter {
 public:
  // fn may be null (reports then go to stderr only). Returns once no earlier callback is running.
  void SetCallback(Brivex_ReportFn fn, void* context);
  // A report for the program: stderr and the callback.
  void Report(const std::string& caption, const std::string& text);
  // A line for the diagnostic output only.
  void Diagnostic(const std::string& text);

 private:
  std::mutex mutex_;
  Brivex_ReportFn fn_ = nullptr;
  void* context_ = nullptr;
};
