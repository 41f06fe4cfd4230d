#pragma once
#include <cstddef>
#include <cstdint>

#include "core/waveform.h"

// The copy rules from the driver libraries' capture records (record 0 of the capture buffer) into
// the analysis buffers. Each returns false, leaving the buffers alone, when the record is too short.

// The newer PCI library's record (and the simulator's): E-field bytes at 0, board channel 1 at 512
// into ChannelA, board channel 2 at 2560 into ChannelB.
bool CopyBoardDataRecord(const uint8_t* record, size_t size, WaveformBuffers& out);
// The older PCI library's record: E-field words at 0 (non-zero = set), ChannelB at 2048, ChannelA at 4096.
bool CopyCaptureDataRecord(const uint8_t* record, size_t size, WaveformBuffers& out);
// The USB detector's record: its channel 2 into ChannelA and channel 1 into ChannelB, both less the
// 1536 offset and floored at 0; E-field set above 127.
bool CopyUsbCaptureRecord(const uint8_t* record, size_t size, WaveformBuffers& out);

// Writes one sample word of a capture record, little-endian (the simulator builds records with it).
void StoreCaptureWord(uint8_t* at, int32_t value);
