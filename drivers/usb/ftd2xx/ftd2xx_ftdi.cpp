// The D2XX entry points on libftdi1: open a converter by its description (or serial number, or
// index), report and read what it has received, write, close. Multi-channel converters are named
// like D2XX names them: the description followed by " A", " B", ... per channel.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/d2xx_api.h"

// Entry points get C names and default visibility, so they can be bound by name even when other
// symbols are hidden.
#define FT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Set at open as libftdi's USB read time-out; FT_Read stops waiting at the first fetch that brings
// nothing.
constexpr int kReadTimeoutMs = 100;
constexpr int kWriteTimeoutMs = 1000;
// The size of one ftdi_read_data call, read into a stack buffer in Fetch.
constexpr int kFetchBytes = 4096;
// Received bytes kept for the caller; past this nothing more is fetched until it reads.
constexpr size_t kPendingLimit = 1 << 20;

// The object behind an FT_HANDLE: it owns the libftdi context from open until FT_Close, along with
// bytes already read from USB but not yet handed to the caller.
struct Converter {
  ftdi_context* ctx = nullptr;
  std::mutex readMutex;  // the reading side; writes go out on their own endpoint
  std::vector<uint8_t> pending;
};

Converter* AsConverter(FT_HANDLE handle) { return static_cast<Converter*>(handle); }

// The channel count is the interface count of the first configuration, held to 1..4; a descriptor
// that cannot be read counts as one channel.
int InterfaceCount(libusb_device* dev) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_config_descriptor(dev, 0, &config) != 0 || config == nullptr) return 1;
  int count = std::clamp<int>(config->bNumInterfaces, 1, 4);
  libusb_free_config_descriptor(config);
  return count;
}

// The D2XX name of channel `channel` of a converter with `channels` channels.
std::string ChannelName(const char* base, int channel, int channels, bool isDescription) {
  // A two-channel converter described as "USB Serial" yields "USB Serial A" and "USB Serial B"; a
  // serial number gets the letter with no space, so "XYZ" yields "XYZA".
  std::string name(base);
  if (channels > 1) {
    if (isDescription) name += ' ';
    name += static_cast<char>('A' + channel);
  }
  return name;
}

FT_STATUS OpenOn(ftdi_context* ctx, libusb_device* dev, int channel, int channels, FT_HANDLE* handle) {
  // The interface is chosen before the device is opened; a single-channel converter keeps
  // libftdi's default.
  if (channels > 1) ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + channel));
  if (ftdi_usb_open_dev(ctx, dev) < 0) return FT_DEVICE_NOT_OPENED;
  ctx->usb_read_timeout = kReadTimeoutMs;
  ctx->usb_write_timeout = kWriteTimeoutMs;
  auto* converter = new (std::nothrow) Converter();
  if (converter == nullptr) {
    // No handle can own the context, so the device is closed here; OpenMatching then frees the
    // context, since the status is not FT_OK.
    ftdi_usb_close(ctx);
    return FT_OTHER_ERROR;
  }
  converter->ctx = ctx;
  *handle = converter;
  return FT_OK;
}

// Finds the converter that `match` accepts and opens it. `match` gets the device, its channel
// count and its position in the list, and returns the channel to open or -1.
template <typename Match>
FT_STATUS OpenMatching(FT_HANDLE* handle, Match match) {
  if (handle == nullptr) return FT_INVALID_PARAMETER;
  ftdi_context* ctx = ftdi_new();
  if (ctx == nullptr) return FT_OTHER_ERROR;
  ftdi_device_list* list = nullptr;
  FT_STATUS status = FT_DEVICE_NOT_FOUND;
  if (ftdi_usb_find_all(ctx, &list, 0, 0) > 0) {
    int index = 0;
    // index counts every listed device, matching or not, so FT_Open's number is the position in
    // this list.
    for (ftdi_device_list* item = list; item != nullptr; item = item->next, ++index) {
      int channels = InterfaceCount(item->dev);
      int channel = match(ctx, item->dev, channels, index);
      if (channel < 0) continue;
      status = OpenOn(ctx, item->dev, channel, channels, handle);
      // The first matching device is opened and the search ends there, even when that open fails.
      break;
    }
  }
  ftdi_list_free(&list);
  // On success the context belongs to the new Converter, and FT_Close frees it.
  if (status != FT_OK) ftdi_free(ctx);
  return status;
}

// Moves what the converter has received into the pending bytes; false on an I/O error.
bool Fetch(Converter* converter) {
  // The limit is checked before a fetch, so pending can pass it by at most one chunk; at the limit
  // nothing is read, success is returned, and FT_Read sees no growth and stops.
  if (converter->pending.size() >= kPendingLimit) return true;
  uint8_t chunk[kFetchBytes];
  // 0 when nothing arrived within the read time-out, which FT_Read takes as the end of its wait.
  int got = ftdi_read_data(converter->ctx, chunk, sizeof(chunk));
  if (got < 0) return false;
  converter->pending.insert(converter->pending.end(), chunk, chunk + got);
  return true;
}

}  // namespace

FT_EXPORT FT_STATUS FT_OpenEx(void* arg, uint32_t flags, FT_HANDLE* handle) {
  // Only description and serial-number opens are handled; any other flags value is refused.
  if (arg == nullptr || (flags != FT_OPEN_BY_DESCRIPTION && flags != FT_OPEN_BY_SERIAL_NUMBER)) {
    return FT_INVALID_PARAMETER;
  }
  const std::string wanted(static_cast<const char*>(arg));
  bool byDescription = flags == FT_OPEN_BY_DESCRIPTION;
  return OpenMatching(handle, [&](ftdi_context* ctx, libusb_device* dev, int channels, int) {
    char description[128] = {};
    char serial[64] = {};
    // A device whose strings cannot be read is skipped rather than failing the search.
    if (ftdi_usb_get_strings(ctx, dev, nullptr, 0, description, sizeof(description), serial, sizeof(serial)) < 0) {
      return -1;
    }
    const char* base = byDescription ? description : serial;
    for (int channel = 0; channel < channels; ++channel) {
      // Whole names are compared, so "Dev" does not match "Dev A".
      if (ChannelName(base, channel, channels, byDescription) == wanted) return channel;
    }
    return -1;
  });
}

FT_EXPORT FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle) {
  return OpenMatching(handle, [&](ftdi_context*, libusb_device*, int, int index) {
    // Always channel 0 of the device at that position, even on a multi-channel converter.
    return index == deviceNumber ? 0 : -1;
  });
}

FT_EXPORT FT_STATUS FT_ListDevices(void* arg1, void*, uint32_t flags) {
  // Only the count form is handled; arg1 receives the number of devices found.
  if (arg1 == nullptr || (flags & FT_LIST_NUMBER_ONLY) == 0) return FT_INVALID_PARAMETER;
  ftdi_context* ctx = ftdi_new();
  if (ctx == nullptr) return FT_OTHER_ERROR;
  ftdi_device_list* list = nullptr;
  int found = ftdi_usb_find_all(ctx, &list, 0, 0);
  ftdi_list_free(&list);
  ftdi_free(ctx);
  *static_cast<uint32_t*>(arg1) = found > 0 ? static_cast<uint32_t>(found) : 0;
  return FT_OK;
}

FT_EXPORT FT_STATUS FT_Close(FT_HANDLE handle) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr) return FT_INVALID_HANDLE;
  // The context is freed and the handle deleted even when closing reports an error; the handle is
  // unusable afterwards either way.
  int result = ftdi_usb_close(converter->ctx);
  ftdi_free(converter->ctx);
  delete converter;
  return result < 0 ? FT_IO_ERROR : FT_OK;
}

FT_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* queued) {
  Converter* converter = AsConverter(handle);
  // A null queued pointer is reported as an invalid handle as well.
  if (converter == nullptr || queued == nullptr) return FT_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(converter->readMutex);
  // One fetch per call brings in what has arrived since the last call, adding at most kFetchBytes.
  if (!Fetch(converter)) return FT_IO_ERROR;
  *queued = static_cast<uint32_t>(converter->pending.size());
  return FT_OK;
}

FT_EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* got) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr || buffer == nullptr || got == nullptr) return FT_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(converter->readMutex);
  *got = 0;
  // Keeps fetching until count bytes are pending or a fetch adds nothing: with count 6000 and 4096
  // pending it fetches again, then hands over up to 6000.
  while (converter->pending.size() < count) {
    size_t before = converter->pending.size();
    if (!Fetch(converter)) return FT_IO_ERROR;
    if (converter->pending.size() == before) break;  // read time-out: hand over what there is
  }
  // Fewer bytes than count is still FT_OK; got tells the caller how many came.
  size_t n = std::min<size_t>(count, converter->pending.size());
  std::memcpy(buffer, converter->pending.data(), n);
  converter->pending.erase(converter->pending.begin(), converter->pending.begin() + static_cast<long>(n));
  *got = static_cast<uint32_t>(n);
  return FT_OK;
}

FT_EXPORT FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* written) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr || buffer == nullptr || written == nullptr) return FT_INVALID_HANDLE;
  *written = 0;
  int result = ftdi_write_data(converter->ctx, static_cast<const unsigned char*>(buffer), static_cast<int>(count));
  // A short write is FT_OK, with written below count.
  if (result < 0) return FT_IO_ERROR;
  *written = static_cast<uint32_t>(result);
  return FT_OK;
}

FT_EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE handle) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr) return FT_INVALID_HANDLE;
  return ftdi_usb_reset(converter->ctx) < 0 ? FT_IO_ERROR : FT_OK;
}

FT_EXPORT FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baudRate) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr) return FT_INVALID_HANDLE;
  // 0 and anything above 12,000,000 baud are refused before libftdi sees them.
  if (baudRate == 0 || baudRate > 12000000) return FT_INVALID_PARAMETER;
  return ftdi_set_baudrate(converter->ctx, static_cast<int>(baudRate)) < 0 ? FT_IO_ERROR : FT_OK;
}

FT_EXPORT FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr) return FT_INVALID_HANDLE;
  if (mask & FT_PURGE_RX) {
    std::lock_guard<std::mutex> lock(converter->readMutex);
    // The local buffer is cleared first, so bytes already fetched are dropped even when the chip's
    // flush fails.
    converter->pending.clear();
    if (ftdi_tciflush(converter->ctx) < 0) return FT_IO_ERROR;
  }
  if ((mask & FT_PURGE_TX) && ftdi_tcoflush(converter->ctx) < 0) return FT_IO_ERROR;
  return FT_OK;
}

FT_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs) {
  Converter* converter = AsConverter(handle);
  if (converter == nullptr) return FT_INVALID_HANDLE;
  // Under readMutex, so a change never lands in the middle of a fetch.
  std::lock_guard<std::mutex> lock(converter->readMutex);
  // Values above INT32_MAX are held there, so the int fields never turn negative.
  converter->ctx->usb_read_timeout = static_cast<int>(std::min<uint32_t>(readMs, INT32_MAX));
  converter->ctx->usb_write_timeout = static_cast<int>(std::min<uint32_t>(writeMs, INT32_MAX));
  return FT_OK;
}
