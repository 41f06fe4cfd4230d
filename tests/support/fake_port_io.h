#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/port_io.h"

namespace zvtest {

// A port map for tests: every access is recorded; reads come from a per-port callback (else the last
// value written, else 0xFF, as an empty bus reads). `refuse` makes every access fail, as without
// permission.
class FakePortIo : public PortIo {
 public:
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
  };

  bool PortIn(uint16_t port, uint8_t& value) override {
    if (refuse) return false;
    auto reader = readers.find(port);
    if (reader != readers.end())
      value = reader->second();
    else
      value = latched.count(port) ? latched[port] : 0xFF;
    log.push_back({false, port, value});
    return true;
  }

  bool PortOut(uint16_t port, uint8_t value) override {
    if (refuse) return false;
    latched[port] = value;
    log.push_back({true, port, value});
    return true;
  }

  std::vector<Access> Writes() const {
    std::vector<Access> w;
    for (const auto& a : log)
      if (a.write) w.push_back(a);
    return w;
  }
  int Reads(uint16_t port) const {
    int n = 0;
    for (const auto& a : log) n += !a.write && a.port == port;
    return n;
  }

  std::map<uint16_t, std::function<uint8_t()>> readers;
  std::map<uint16_t, uint8_t> latched;
  std::vector<Access> log;
  bool refuse = false;
};

}  // namespace zvtest
