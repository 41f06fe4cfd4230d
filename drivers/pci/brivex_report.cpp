/*
 * Writes each report to stderr and, for Report only, passes it to the registered callback, all
 * under one lock, so the callback and its context never change during a call and lines do not
 * interleave.
 */
#include "drivers/pci/brivex_report.h"

#include <cstdio>

void BrivexReporter::SetCallback(Brivex_ReportFn fn, void* context) {
  std::lock_guard lock(mutex_);
  fn_ = fn;
  context_ = context;
}

void BrivexReporter::Report(const std::string& caption, const std::string& text) {
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "Brivex_DLL: %s: %s\n", caption.c_str(), text.c_str());
  if (fn_) fn_(caption.c_str(), text.c_str(), context_);
}

void BrivexReporter::Diagnostic(const std::string& text) {
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "Brivex_DLL: %s\n", text.c_str());
}
