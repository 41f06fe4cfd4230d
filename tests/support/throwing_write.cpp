// Preloaded into a started program by the tests of an exception that ends its run: the write that carries
// the text named in ZV_TEST_THROW_AT_WRITE (a line of the program's log, say) throws instead, once, as a
// failing call deep inside the program could. Every other write goes to the real call.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static const char* const text = std::getenv("ZV_TEST_THROW_AT_WRITE");
  static std::atomic<bool> thrown{false};
  if (text != nullptr && *text != '\0' && std::string_view(static_cast<const char*>(data), size).find(text) != std::string_view::npos &&
      !thrown.exchange(true)) {
    // The tests expect this text on the program's standard error.
    throw std::runtime_error(std::string("write refused by the test at \"") + text + "\"");
  }
  return real(fd, data, size);
}
