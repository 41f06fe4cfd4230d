/*
 * Loads a shared library with dlopen from an explicit folder, turning a ".dll" file name into
 * ".so", and finds entry points with dlsym after cutting a decorated name down to the text between
 * '?' and the first '@'. Each object holds at most one handle. LoadLibrary releases any earlier
 * handle first, and FreeLibrary and the destructor close it. When a load fails, the dlerror text
 * is kept for LastError.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

DynamicLibrary::~DynamicLibrary() { FreeLibrary(); }

std::string DynamicLibrary::SystemFileName(const std::string& windowsName) {
  static constexpr std::string_view kWindowsSuffix = ".dll";
  // The strict comparison leaves a name that is only ".dll" unchanged. The suffix is compared in
  // lower case, so "X.DLL" becomes "X.so".
  if (windowsName.size() > kWindowsSuffix.size()) {
    std::string suffix = windowsName.substr(windowsName.size() - kWindowsSuffix.size());
    for (auto& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (suffix == kWindowsSuffix) return windowsName.substr(0, windowsName.size() - kWindowsSuffix.size()) + ".so";
  }
  return windowsName;
}

std::string DynamicLibrary::PlainExportName(const std::string& decoratedName) {
  if (decoratedName.empty() || decoratedName[0] != '?') return decoratedName;
  // For "?KX60_Open@@YAHXZ", at is 10 and substr(1, 9) gives "KX60_Open". Without an '@',
  // everything after the '?' is kept. "?" or "?@x" gives an empty name, which GetProcAddress
  // refuses.
  size_t at = decoratedName.find('@', 1);
  return decoratedName.substr(1, at == std::string::npos ? std::string::npos : at - 1);
}

std::filesystem::path DynamicLibrary::ExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free for the zero written below.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  buffer[n] = 0;
  return std::filesystem::path(buffer).parent_path();
}

bool DynamicLibrary::LoadLibrary(const std::filesystem::path& folder, const std::string& windowsName) {
  FreeLibrary();
  lastError_.clear();
  // Always a path with a folder: a bare name would make dlopen search the system's folders.
  std::filesystem::path path = (folder.empty() ? std::filesystem::path(".") : folder) / SystemFileName(windowsName);
  // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than at a later
  // call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror can return null, and the path is reported instead.
    const char* why = dlerror();
    lastError_ = why != nullptr ? why : path.string();
    return false;
  }
  return true;
}

void* DynamicLibrary::GetProcAddress(const std::string& decoratedName) const {
  if (handle_ == nullptr) return nullptr;
  std::string plain = PlainExportName(decoratedName);
  if (plain.empty()) return nullptr;
  return dlsym(handle_, plain.c_str());
}

void DynamicLibrary::FreeLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}
