#pragma once
#include <string>

#include "platform/d2xx_api.h"

// The D2XX library loaded by name at run time. Looked for at $ZV_FTD2XX_PATH (the library file or
// its folder) when that is set, else beside the module that contains this code, else by the plain
// name on the system's search path. Once loaded it is never released.
class D2xxLibrary {
 public:
  static constexpr const char* kLibraryName = "libftd2xx.so";
  static constexpr const char* kPathVariable = "ZV_FTD2XX_PATH";
  // What a call of an entry point that could not be bound reports.
  static constexpr FT_STATUS kUnbound = FT_INVALID_HANDLE;

  // Loads the library and binds FT_Write, FT_Read, FT_Open, FT_OpenEx, FT_ListDevices, FT_Close,
  // FT_ResetDevice, FT_SetBaudRate, FT_Purge, FT_SetTimeouts, FT_GetQueueStatus in this order,
  // stopping at the first missing name. true when all were bound.
  bool Bind();
  static std::string LibraryPath();

  FT_STATUS OpenEx(const char* description, uint32_t flags, FT_HANDLE* handle) const;
  FT_STATUS GetQueueStatus(FT_HANDLE handle, uint32_t* queued) const;
  FT_STATUS Read(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* got) const;
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, uint32_t count, uint32_t* written) const;
  FT_STATUS Close(FT_HANDLE handle) const;

 private:
  void Unbind();

  FtWriteFn write_ = nullptr;
  FtReadFn read_ = nullptr;
  FtOpenFn open_ = nullptr;
  FtOpenExFn openEx_ = nullptr;
  FtListDevicesFn listDevices_ = nullptr;
  FtCloseFn close_ = nullptr;
  FtResetDeviceFn resetDevice_ = nullptr;
  FtSetBaudRateFn setBaudRate_ = nullptr;
  FtPurgeFn purge_ = nullptr;
  FtSetTimeoutsFn setTimeouts_ = nullptr;
  FtGetQueueStatusFn getQueueStatus_ = nullptr;
};
