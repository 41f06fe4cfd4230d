/*
 * Loads the D2XX shared library at run time with dlopen and binds its entry points by name into
 * function pointers. Each wrapper calls through its pointer, or returns kUnbound while that
 * pointer is null. LibraryPath chooses the library in order: the environment variable's path, then
 * a copy beside this code's own module, then the bare name for dlopen's search.
 */
#include "platform/d2xx_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace {

template <typename Fn>
bool Lookup(void* module, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(dlsym(module, name));
  return *fn != nullptr;
}

// The folder of the shared object (or program) this code was linked into.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  // dladdr on a function of this module gives the file it was loaded from; canonical resolves
  // symlinks, so the parent is the real folder.
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  auto path = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::filesystem::path() : path.parent_path();
}

}  // namespace

std::string D2xxLibrary::LibraryPath() {
  std::error_code ec;
  if (const char* configured = std::getenv(kPathVariable); configured != nullptr && *configured != 0) {
    std::filesystem::path path(configured);
    // A configured folder gets the library name appended, while a configured file path is used as
    // it is.
    if (std::filesystem::is_directory(path, ec)) path /= kLibraryName;
    return path.string();
  }
  auto beside = OwnFolder();
  if (!beside.empty() && std::filesystem::exists(beside / kLibraryName, ec)) return (beside / kLibraryName).string();
  return kLibraryName;
}

// Assigning a fresh object clears every function pointer, so each wrapper returns kUnbound.
void D2xxLibrary::Unbind() { *this = D2xxLibrary(); }

bool D2xxLibrary::Bind() {
  Unbind();
  // RTLD_NOW resolves all of the library's symbols at load time, so an unresolved dependency fails
  // here and not at the first call.
  void* module = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  // The lookups run in order and stop at the first name that is missing, and Bind then returns
  // false.
  return Lookup(module, "FT_Write", &write_) && Lookup(module, "FT_Read", &read_) &&
         Lookup(module, "FT_Open", &open_) && Lookup(module, "FT_OpenEx", &openEx_) &&
         Lookup(module, "FT_ListDevices", &listDevices_) && Lookup(module, "FT_Close", &close_) &&
         Lookup(module, "FT_ResetDevice", &resetDevice_) && Lookup(module, "FT_SetBaudRate", &setBaudRate_) &&
         Lookup(module, "FT_Purge", &purge_) && Lookup(module, "FT_SetTimeouts", &setTimeouts_) &&
         Lookup(module, "FT_GetQueueStatus", &getQueueStatus_);
}

FT_STATUS D2xxLibrary::OpenEx(const char* description, uint32_t flags, FT_HANDLE* handle) const {
  // The C signatures take non-const pointers, hence the const_cast.
  return openEx_ ? openEx_(const_cast<char*>(description), flags, handle) : kUnbound;
}

FT_STATUS D2xxLibrary::GetQueueStatus(FT_HANDLE handle, uint32_t* queued) const {
  return getQueueStatus_ ? getQueueStatus_(handle, queued) : kUnbound;
}

FT_STATUS D2xxLibrary::Read(FT_HANDLE handle, void* buffer, uint32_t count, uint32_t* got) const {
  return read_ ? read_(handle, buffer, count, got) : kUnbound;
}

FT_STATUS D2xxLibrary::Write(FT_HANDLE handle, const void* buffer, uint32_t count, uint32_t* written) const {
  return write_ ? write_(handle, const_cast<void*>(buffer), count, written) : kUnbound;
}

FT_STATUS D2xxLibrary::Close(FT_HANDLE handle) const { return close_ ? close_(handle) : kUnbound; }
