#pragma once
#include <cstdint>
#include <memory>

#include "drivers/usb/kx60_records.h"
#include "platform/dynamic_library.h"

// The entry points the main program binds from the two driver libraries, and the binding itself.
// Binding returns 0 when every entry was found, else the error code (table position) of the lowest
// missing one.

constexpr uint64_t kCaptureRecords = 512;
constexpr uint64_t kBoardDataBytes = 4608;    // a capture of the newer PCI library
constexpr uint64_t kCaptureDataBytes = 8192;  // a capture of the older PCI library (and the simulator)
constexpr uint64_t kUsbCaptureBytes = sizeof(KX60_CaptureDataType);

struct UsbDriverEntryTable {
  int (*Open)() = nullptr;
  int (*SetTriggerLevel)(unsigned char) = nullptr;
  int (*KeepAlive)() = nullptr;
  int (*ForceTrigger)() = nullptr;
  int (*RawDataOn)() = nullptr;
  int (*RawDataOff)() = nullptr;
  bool (*MessageReady)() = nullptr;
  bool (*CaptureReady)() = nullptr;
  void (*GetMessageData)(KX60_MessageDataType*) = nullptr;
  void (*GetCaptureData)(KX60_CaptureDataType*) = nullptr;
  int (*Command)(char*) = nullptr;
  int (*Close)() = nullptr;
};

struct PciDriverEntryTable {
  int (*Open)() = nullptr;
  void (*Close)() = nullptr;
  void (*GetData)(void*) = nullptr;  // Brivex_BoardData or Capture_Data by the library
  void (*Restart)() = nullptr;                    // newer library
  void (*RestartWithSquelch)(unsigned char) = nullptr;  // older library
  bool (*StrikeReady)() = nullptr;
  void (*ForceTrigger)() = nullptr;
  void (*SetSquelch)(signed char) = nullptr;      // newer library only
};

// Binds the twelve USB entries in table order.
int BindUsbDriverEntries(const DynamicLibrary& library, UsbDriverEntryTable& entries);
// Binds the newer ("Brivex_DLL") or the older ("brivex") PCI library's column.
int BindPciDriverEntries(const DynamicLibrary& library, bool newDriver, PciDriverEntryTable& entries);
