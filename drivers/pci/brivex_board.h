#pragma once
#include <cstdint>
#include <memory>

#include "drivers/pci/brivex_records.h"
#include "platform/plx_bridge.h"

// The Helvarix board behind its PLX 9050 bridge: the local-bus protocol of board mode.
// Every call returns false when the bridge does not answer.
class BrivexBoard {
 public:
  explicit BrivexBoard(std::unique_ptr<PlxBridge> bridge) : bridge_(std::move(bridge)) {}

  // Once after open: 0 to local address 4.
  bool Init();
  // A capture waits while USER0 reads low.
  bool StrikeReady();
  // 512 words from local address 0 (channel 1, E-field in bit 8), then 512 from local address 2.
  // The record changes only when every read succeeded.
  bool ReadCapture(Brivex_BoardData& out);
  // Re-arm: the squelch goes to local address 0 between USER2 low and USER2 high.
  bool Restart(uint8_t squelch);
  bool ForceTrigger();

  PlxBridge& Bridge() { return *bridge_; }

 private:
  bool SetUser2(bool high);

  std::unique_ptr<PlxBridge> bridge_;
};
