// The PCI board's network blocks: bytes arriving in pieces are gathered into whole 2048-byte blocks,
// queued in the block ring and unpacked into capture records.
#include <algorithm>

#include "drivers/pci/brivex_block_ring.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Brivex_BoardData board{};
  // Any size other than one block is refused and leaves the record as it was.
  if (UnpackBrivexBlock(data, size, board) != (size == kBrivexBlockSize)) zvfuzz::Fail("block size check");
  if (size == 0) return 0;
  static BrivexBlockRing ring;  // 2 MB of nodes: built once, emptied by every run
  BrivexBlockRing::Block block{};
  size_t filled = 0;
  size_t chunk = 1 + data[0] * 8u;
  for (size_t at = 1; at < size; at += chunk) {
    size_t n = std::min({chunk, size - at, kBrivexBlockSize - filled});
    std::copy(data + at, data + at + n, block.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += n;
    if (filled == kBrivexBlockSize) {
      ring.Push(block);
      filled = 0;
    }
  }
  BrivexBlockRing::Block out;
  while (ring.Pop(out)) {
    if (!UnpackBrivexBlock(out.data(), out.size(), board)) zvfuzz::Fail("whole block refused");
    for (int i = 0; i < 512; ++i) {
      if (board.EField[i] > 1 || board.Channel1[i] < 0 || board.Channel1[i] > 255 || board.Channel2[i] < 0 ||
          board.Channel2[i] > 255)
        zvfuzz::Fail("unpacked value out of range");
    }
  }
  return 0;
}
