#pragma once
#include <filesystem>
#include <string>

// A driver library loaded at run time by its Windows file name from one folder (the program's own,
// unless a test points elsewhere). Linux cannot export MSVC-decorated names, so the libraries export
// plain C names and GetProcAddress turns "?KX60_Open@@YAHXZ" into "KX60_Open".
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // "KX60_DLL.dll" -> "KX60_DLL.so"; any other name is kept.
  static std::string SystemFileName(const std::string& windowsName);
  // The text between a leading '?' and the first '@'; a name without the leading '?' is kept.
  static std::string PlainExportName(const std::string& decoratedName);
  // The folder of the running executable; empty when /proc/self/exe cannot be read.
  static std::filesystem::path ExecutableFolder();

  // Loads folder / SystemFileName(windowsName), releasing a library held before. false when it
  // cannot be loaded; LastError() then tells why.
  bool LoadLibrary(const std::filesystem::path& folder, const std::string& windowsName);
  // The entry point of the decorated (or plain) name; null when the library lacks it or none is loaded.
  void* GetProcAddress(const std::string& decoratedName) const;
  void FreeLibrary();
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& LastError() const { return lastError_; }

 private:
  void* handle_ = nullptr;
  std::string lastError_;
};
