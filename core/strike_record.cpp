/*
 * Turns a StrikeRecord into a 64-byte little-endian image and back, field by field at the offsets
 * the header's static_asserts fix, so the file bytes do not depend on host byte order or struct
 * padding. Encode zeroes the buffer, then writes every field and copies the reserved bytes. Decode
 * starts from a value-initialised record and reads each field back.
 */
#include "core/strike_record.h"

#include <cstring>

#include "core/little_endian.h"

namespace {
template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
  PutLittleEndian(out, offset, value);
}
template <typename T>
T Get(const uint8_t* in, size_t offset) {
  return GetLittleEndian<T>(in, offset);
}
}  // namespace

void EncodeStrikeRecord(const StrikeRecord& r, uint8_t out[64]) {
  std::memset(out, 0, 64);
  // Put takes its width from the field's declared type, so changing a field's type in the header
  // changes the image and moves the offsets that follow.
  Put(out, 0, r.BearingMeasured);
  Put(out, 8, r.BearingCorrected);
  Put(out, 16, r.Tstamp);
  Put(out, 20, r.DistanceMeasured);
  Put(out, 24, r.DistanceCorrected);
  Put(out, 28, r.StrikeType);
  Put(out, 30, r.Polarity);
  Put(out, 32, r.TstampMs);
  Put(out, 36, r.Saved);
  // Reserved bytes pass through unchanged, so a record that is read and written again keeps them.
  std::memcpy(out + 37, r.reserved37, 3);
  Put(out, 40, r.PlotXMeasured);
  Put(out, 44, r.PlotYMeasured);
  Put(out, 48, r.PlotXCorrected);
  Put(out, 52, r.PlotYCorrected);
  Put(out, 56, r.Year);
  Put(out, 58, r.Month);
  Put(out, 60, r.Day);
  std::memcpy(out + 62, r.reserved62, 2);
}

StrikeRecord DecodeStrikeRecord(const uint8_t in[64]) {
  StrikeRecord r{};
  r.BearingMeasured = Get<double>(in, 0);
  r.BearingCorrected = Get<double>(in, 8);
  r.Tstamp = Get<uint32_t>(in, 16);
  r.DistanceMeasured = Get<int32_t>(in, 20);
  r.DistanceCorrected = Get<int32_t>(in, 24);
  r.StrikeType = Get<int16_t>(in, 28);
  r.Polarity = Get<int16_t>(in, 30);
  r.TstampMs = Get<uint32_t>(in, 32);
  // Saved is a single byte and needs no byte-order handling.
  r.Saved = in[36];
  std::memcpy(r.reserved37, in + 37, 3);
  r.PlotXMeasured = Get<int32_t>(in, 40);
  r.PlotYMeasured = Get<int32_t>(in, 44);
  r.PlotXCorrected = Get<int32_t>(in, 48);
  r.PlotYCorrected = Get<int32_t>(in, 52);
  r.Year = Get<uint16_t>(in, 56);
  r.Month = Get<uint16_t>(in, 58);
  r.Day = Get<uint16_t>(in, 60);
  std::memcpy(r.reserved62, in + 62, 2);
  return r;
}
