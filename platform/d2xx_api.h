#pragma once
#include <cstdint>

// The D2XX interface of USB serial converters, as the detector library calls it and as our own
// libftd2xx.so (and the test fake) provide it. Plain C entry points looked up by name.

using FT_HANDLE = void*;
// 32-bit on purpose: only the low word of a status is ever meaningful.
using FT_STATUS = uint32_t;

constexpr FT_STATUS FT_OK = 0;
constexpr FT_STATUS FT_INVALID_HANDLE = 1;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
constexpr FT_STATUS FT_IO_ERROR = 4;
constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
constexpr FT_STATUS FT_OTHER_ERROR = 18;

constexpr uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr uint32_t FT_OPEN_BY_DESCRIPTION = 2;
constexpr uint32_t FT_LIST_NUMBER_ONLY = 0x80000000u;
constexpr uint32_t FT_PURGE_RX = 1;
constexpr uint32_t FT_PURGE_TX = 2;

extern "C" {
using FtWriteFn = FT_STATUS (*)(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* written);
using FtReadFn = FT_STATUS (*)(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* got);
using FtOpenFn = FT_STATUS (*)(int deviceNumber, FT_HANDLE* handle);
using FtOpenExFn = FT_STATUS (*)(void* arg, uint32_t flags, FT_HANDLE* handle);
using FtListDevicesFn = FT_STATUS (*)(void* arg1, void* arg2, uint32_t flags);
using FtCloseFn = FT_STATUS (*)(FT_HANDLE handle);
using FtResetDeviceFn = FT_STATUS (*)(FT_HANDLE handle);
using FtSetBaudRateFn = FT_STATUS (*)(FT_HANDLE handle, uint32_t baudRate);
using FtPurgeFn = FT_STATUS (*)(FT_HANDLE handle, uint32_t mask);
using FtSetTimeoutsFn = FT_STATUS (*)(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs);
using FtGetQueueStatusFn = FT_STATUS (*)(FT_HANDLE handle, uint32_t* queued);
}
