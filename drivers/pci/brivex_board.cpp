/*
 * Drives the board through the bridge's two spaces: readiness comes from the CNTRL register,
 * captures from two local addresses, and a re-arm lowers USER2, writes the squelch and raises
 * USER2 again.
 */
#include "drivers/pci/brivex_board.h"

bool BrivexBoard::Init() { return bridge_->Write16(PlxBridge::kLocalSpace, HelvarixLocal::kInit, 0); }

bool BrivexBoard::StrikeReady() {
  uint32_t cntrl = 0;
  // A failed register read is reported as no capture waiting.
  if (!bridge_->Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl)) return false;
  return (cntrl & PlxBridge::kUser0Data) == 0;
}

bool BrivexBoard::ReadCapture(Brivex_BoardData& out) {
  // The capture is filled in a local copy, so a read that fails partway leaves out untouched.
  Brivex_BoardData capture{};
  for (int i = 0; i < HelvarixLocal::kSamples; ++i) {
    uint16_t word = 0;
    if (!bridge_->Read16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel1, word)) return false;
    // A word of 0x1A5 gives sample 0xA5 and E-field flag 1.
    capture.Channel1[i] = word & 0xFF;
    capture.EField[i] = (word & 0x100) ? 1 : 0;
  }
  for (int i = 0; i < HelvarixLocal::kSamples; ++i) {
    uint16_t word = 0;
    if (!bridge_->Read16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel2, word)) return false;
    capture.Channel2[i] = word & 0xFF;
  }
  out = capture;
  return true;
}

bool BrivexBoard::SetUser2(bool high) {
  uint32_t cntrl = 0;
  if (!bridge_->Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl)) return false;
  // Read-modify-write keeps every other CNTRL bit as it was.
  cntrl = high ? (cntrl | PlxBridge::kUser2Data) : (cntrl & ~PlxBridge::kUser2Data);
  return bridge_->Write32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl);
}

bool BrivexBoard::Restart(uint8_t squelch) {
  bool ok = SetUser2(false);
  // The squelch write is skipped when lowering USER2 already failed.
  ok = ok && bridge_->Write16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel1, squelch);
  // USER2 goes high again even after a failed write, so the board is never left held in re-arm.
  return SetUser2(true) && ok;
}

bool BrivexBoard::ForceTrigger() {
  return bridge_->Write16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel2, 0);
}
