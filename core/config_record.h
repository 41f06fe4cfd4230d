/*
 * Defines the settings record as one packed struct whose bytes are the file image, with every
 * field, gap and reserved member placed to keep its offset. The static_asserts pin the total size,
 * the byte order and each named field's offset, so any edit that shifts a field fails to compile.
 * Gap members pad wider fields out to their natural alignment, and reserved members hold bytes the
 * program keeps but does not name. The two helpers at the end read and write the fixed text
 * buffers without overrunning them.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <bit>

// The binary settings record, stored byte for byte as "confdatavk.bin": every field keeps its offset.
// Little-endian like the machines it runs on; text fields are NUL-terminated in fixed buffers.
#pragma pack(push, 1)
// Aligned so that its naturally placed fields can be referenced without misaligned access.
struct alignas(8) ConfigRecord {
  uint32_t CloseColour;
  uint32_t RingColour;
  uint32_t AzimuthColour;
  uint32_t LabelColour;
  uint32_t CrossColour;
  uint16_t SymbolShape[8];
  uint16_t SymbolSize[8];
  uint32_t SymbolColour[8];
  uint32_t HistoryColours[7];
  // Six band ends for seven colours: SetHistoryBands sets band i to end at (i + 1) x
  // HistoryInterval x 60, so 10 minutes gives 600, 1200 and so on up to 3600 seconds.
  uint32_t HistoryBandLimits[6];
  uint32_t HistoryInterval;
  uint8_t HistoryColoursEnabled;
  uint8_t StrikeLegend;
  // Pads 142..143 so TracShape starts on a 4-byte boundary at 144.
  uint8_t gap142[2];
  uint32_t TracShape;
  uint32_t TracLineWidth;
  // Keeps 152..155 occupied so TracLineStyle stays at 156.
  uint32_t reserved152;
  uint8_t TracLineStyle;
  uint8_t reserved157;
  uint8_t gap158[2];
  uint32_t TracColour[4];
  uint8_t reserved176;
  uint8_t PlotStormTargets;
  uint8_t PlotGroundTracks;
  uint8_t PlotTrajectories;
  // A 4-byte float, unlike the doubles that follow, at 180.
  float RangingCorrection;
  uint8_t IgnoreUncorrelated;
  uint8_t IgnoreAllStrikes;
  uint8_t gap186[2];
  uint32_t TRACAutoSaveInterval;
  double CouplingAngle;
  double CouplingRange;
  // 20 + 12 + 8 reserved bytes run from 208 to 247, which puts ComPort at 248.
  uint32_t reserved208[5];
  char reserved228[12];
  double reserved240;
  uint32_t ComPort;
  uint32_t SerialNoiseBeep;
  // The only signed field in this block, so alignment values below zero survive the file.
  int32_t AntennaAlignment;
  uint32_t XYSwap;
  uint32_t reserved264;
  uint8_t DrawRangeRings;
  uint8_t DrawAzimuthLines;
  uint8_t DrawRingLabels;
  uint8_t DrawRingLabelsSouth;
  uint8_t DrawCenterCross;
  uint8_t gap273[3];
  uint32_t DistanceUnits;
  uint32_t MapRange;
  uint32_t DetectorType;
  uint32_t Squelch;
  uint32_t IsaPortAddress;
  uint8_t AutoConnect;
  uint8_t NewStrikeFlag;
  uint8_t gap298[2];
  uint32_t NewStrikePersistence;
  uint32_t StrikePersistence;
  uint32_t CloseAlarmRange;
  uint8_t CloseAlarmArmed;
  uint8_t CloseAlarmVisible;
  uint8_t gap314[2];
  uint32_t AlarmLoops;
  uint32_t AlarmPause;
  uint32_t SevereAlarmLevel;
  uint8_t SevereAlarmArmed;
  uint8_t SevereAlarmVisible;
  uint8_t reserved330;
  uint8_t gap331[1];
  uint32_t reserved332[8];
  uint32_t CellAlarmLevel;
  uint8_t CellAlarmArmed;
  uint8_t gap369[3];
  uint32_t BeepDuration;
  uint32_t IndicatorLitTime[2];
  uint32_t reserved384;
  uint32_t reserved388;
  uint16_t StrikeBeepPitch;
  uint16_t NoiseBeepPitch;
  uint8_t StrikeBeeps;
  uint8_t NoiseBeeps;
  uint8_t SoundMode;
  // Five 260-byte names from 399 end at 1699, so these text buffers begin unaligned and are only
  // used byte-wise.
  char WavFile[5][260];
  char MediumBaseMapFile[256];
  char FullBaseMapFile[256];
  char VectorMapFile[256];
  // Five bytes after VectorMapFile (2211 + 256 = 2467) bring VectorOffsetX to the 8-byte boundary
  // 2472.
  uint8_t gap2467[5];
  double VectorOffsetX;
  double VectorOffsetY;
  uint8_t VectorLayerVisible[9];
  char reserved2497[260];
  char reserved2757[64];
  uint8_t reserved2821;
  uint8_t CaptureEnabled;
  uint8_t reserved2823;
  uint32_t reserved2824;
  uint32_t reserved2828;
  uint32_t reserved2832;
  char reserved2836[312];
  char reserved3148[312];
  // Two 312-byte reserved buffers from 2836 end exactly at 3460.
  uint16_t UploadPort;
  uint16_t reserved3462;
  char UploadUser[312];
  char reserved3776[312];
  char reserved4088[312];
  uint32_t reserved4400;
  uint32_t reserved4404;
  uint32_t UploadState;
  uint8_t UploadEnabled;
  // StoreFolder and the following reserved buffer run from 4413 to 5036, leaving UploadByCopy at
  // 5037.
  char StoreFolder[312];
  char reserved4725[312];
  uint8_t UploadByCopy;
  uint8_t reserved5038;
  uint8_t gap5039[1];
  // 8 x 7 doubles, 448 bytes from 5040 to 5487. The defaults routine leaves them as they are.
  double RangingKernel[8][7];
  uint8_t reserved5488;
  char KernelFileName[256];
  uint8_t IPCStrikeEnabled;
  uint8_t IPCTracEnabled;
  uint8_t gap5747[1];
  // The stamp that LoadConfigFile checks before it takes a file over.
  uint32_t ConfigStamp;
  int32_t STATIC_SCREENMODE;
  // Pads 5756..5759 so MemoryShare is 8-aligned at 5760.
  uint8_t gap5756[4];
  double MemoryShare;
  uint32_t NoiseSensitivity;
  // 14 x 256 bytes from 5772 end at 9356, where OptionChars begins.
  char CustomMapFile[14][256];
  char OptionChars[260];
  uint8_t ReplayLoop;
  uint8_t gap9617[3];
  uint32_t ReplayLoopSpan;
  uint32_t ReplaySpeed;
  uint8_t reserved9628;
  uint8_t gap9629[3];
  uint32_t IdentMode;
  uint8_t reserved9636;
  uint8_t DensityPlotEnabled;
  uint8_t gap9638[2];
  uint32_t DensityColour[4];
  uint32_t DensityLevel[4];
  uint16_t DensityAlpha;
  uint8_t DensityLegendEnabled;
  // The last five bytes take the size to 9680, a multiple of the alignas(8) alignment, so sizeof
  // equals the pinned file length.
  uint8_t gap9675[5];

  // Option characters that share OptionChars: one character each.
  char& LegendCorner() { return OptionChars[1]; }
  // Index 0 and the bytes after index 4 are not reached through these accessors.
  char& StoreAfterCompletion() { return OptionChars[2]; }
  char& ArchiveNoises() { return OptionChars[3]; }
  char& MainTimerMode() { return OptionChars[4]; }
  // The const overloads return the character by value, so a const record can be read but not
  // changed through them.
  char LegendCorner() const { return OptionChars[1]; }
  char StoreAfterCompletion() const { return OptionChars[2]; }
  char ArchiveNoises() const { return OptionChars[3]; }
  char MainTimerMode() const { return OptionChars[4]; }
};
#pragma pack(pop)

// Fields are stored as raw host bytes, so a big-endian build must fail here rather than write a
// swapped image.
static_assert(std::endian::native == std::endian::little, "the record is a little-endian file image");
static_assert(sizeof(ConfigRecord) == 9680);
// Byte-for-byte reads and writes of the file image need the record to copy with memcpy.
static_assert(std::is_trivially_copyable_v<ConfigRecord>);
// Only named fields are listed. The gap and reserved members are held in place by the offsets of
// the fields around them.
static_assert(offsetof(ConfigRecord, CloseColour) == 0);
static_assert(offsetof(ConfigRecord, RingColour) == 4);
static_assert(offsetof(ConfigRecord, AzimuthColour) == 8);
static_assert(offsetof(ConfigRecord, LabelColour) == 12);
static_assert(offsetof(ConfigRecord, CrossColour) == 16);
static_assert(offsetof(ConfigRecord, SymbolShape) == 20);
static_assert(offsetof(ConfigRecord, SymbolSize) == 36);
static_assert(offsetof(ConfigRecord, SymbolColour) == 52);
static_assert(offsetof(ConfigRecord, HistoryColours) == 84);
static_assert(offsetof(ConfigRecord, HistoryBandLimits) == 112);
static_assert(offsetof(ConfigRecord, HistoryInterval) == 136);
static_assert(offsetof(ConfigRecord, HistoryColoursEnabled) == 140);
static_assert(offsetof(ConfigRecord, StrikeLegend) == 141);
static_assert(offsetof(ConfigRecord, TracShape) == 144);
static_assert(offsetof(ConfigRecord, TracLineWidth) == 148);
static_assert(offsetof(ConfigRecord, TracLineStyle) == 156);
static_assert(offsetof(ConfigRecord, TracColour) == 160);
static_assert(offsetof(ConfigRecord, PlotStormTargets) == 177);
static_assert(offsetof(ConfigRecord, PlotGroundTracks) == 178);
static_assert(offsetof(ConfigRecord, PlotTrajectories) == 179);
static_assert(offsetof(ConfigRecord, RangingCorrection) == 180);
static_assert(offsetof(ConfigRecord, IgnoreUncorrelated) == 184);
static_assert(offsetof(ConfigRecord, IgnoreAllStrikes) == 185);
static_assert(offsetof(ConfigRecord, TRACAutoSaveInterval) == 188);
static_assert(offsetof(ConfigRecord, CouplingAngle) == 192);
static_assert(offsetof(ConfigRecord, CouplingRange) == 200);
static_assert(offsetof(ConfigRecord, ComPort) == 248);
static_assert(offsetof(ConfigRecord, SerialNoiseBeep) == 252);
static_assert(offsetof(ConfigRecord, AntennaAlignment) == 256);
static_assert(offsetof(ConfigRecord, XYSwap) == 260);
static_assert(offsetof(ConfigRecord, DrawRangeRings) == 268);
static_assert(offsetof(ConfigRecord, DrawAzimuthLines) == 269);
static_assert(offsetof(ConfigRecord, DrawRingLabels) == 270);
static_assert(offsetof(ConfigRecord, DrawRingLabelsSouth) == 271);
static_assert(offsetof(ConfigRecord, DrawCenterCross) == 272);
static_assert(offsetof(ConfigRecord, DistanceUnits) == 276);
static_assert(offsetof(ConfigRecord, MapRange) == 280);
static_assert(offsetof(ConfigRecord, DetectorType) == 284);
static_assert(offsetof(ConfigRecord, Squelch) == 288);
static_assert(offsetof(ConfigRecord, IsaPortAddress) == 292);
static_assert(offsetof(ConfigRecord, AutoConnect) == 296);
static_assert(offsetof(ConfigRecord, NewStrikeFlag) == 297);
static_assert(offsetof(ConfigRecord, NewStrikePersistence) == 300);
static_assert(offsetof(ConfigRecord, StrikePersistence) == 304);
static_assert(offsetof(ConfigRecord, CloseAlarmRange) == 308);
static_assert(offsetof(ConfigRecord, CloseAlarmArmed) == 312);
static_assert(offsetof(ConfigRecord, CloseAlarmVisible) == 313);
static_assert(offsetof(ConfigRecord, AlarmLoops) == 316);
static_assert(offsetof(ConfigRecord, AlarmPause) == 320);
static_assert(offsetof(ConfigRecord, SevereAlarmLevel) == 324);
static_assert(offsetof(ConfigRecord, SevereAlarmArmed) == 328);
static_assert(offsetof(ConfigRecord, SevereAlarmVisible) == 329);
static_assert(offsetof(ConfigRecord, CellAlarmLevel) == 364);
static_assert(offsetof(ConfigRecord, CellAlarmArmed) == 368);
static_assert(offsetof(ConfigRecord, BeepDuration) == 372);
static_assert(offsetof(ConfigRecord, IndicatorLitTime) == 376);
static_assert(offsetof(ConfigRecord, StrikeBeepPitch) == 392);
static_assert(offsetof(ConfigRecord, NoiseBeepPitch) == 394);
static_assert(offsetof(ConfigRecord, StrikeBeeps) == 396);
static_assert(offsetof(ConfigRecord, NoiseBeeps) == 397);
static_assert(offsetof(ConfigRecord, SoundMode) == 398);
static_assert(offsetof(ConfigRecord, WavFile) == 399);
static_assert(offsetof(ConfigRecord, MediumBaseMapFile) == 1699);
static_assert(offsetof(ConfigRecord, FullBaseMapFile) == 1955);
static_assert(offsetof(ConfigRecord, VectorMapFile) == 2211);
static_assert(offsetof(ConfigRecord, VectorOffsetX) == 2472);
static_assert(offsetof(ConfigRecord, VectorOffsetY) == 2480);
static_assert(offsetof(ConfigRecord, VectorLayerVisible) == 2488);
static_assert(offsetof(ConfigRecord, CaptureEnabled) == 2822);
static_assert(offsetof(ConfigRecord, UploadPort) == 3460);
static_assert(offsetof(ConfigRecord, UploadUser) == 3464);
static_assert(offsetof(ConfigRecord, UploadState) == 4408);
static_assert(offsetof(ConfigRecord, UploadEnabled) == 4412);
static_assert(offsetof(ConfigRecord, StoreFolder) == 4413);
static_assert(offsetof(ConfigRecord, UploadByCopy) == 5037);
static_assert(offsetof(ConfigRecord, RangingKernel) == 5040);
static_assert(offsetof(ConfigRecord, KernelFileName) == 5489);
static_assert(offsetof(ConfigRecord, IPCStrikeEnabled) == 5745);
static_assert(offsetof(ConfigRecord, IPCTracEnabled) == 5746);
static_assert(offsetof(ConfigRecord, ConfigStamp) == 5748);
static_assert(offsetof(ConfigRecord, STATIC_SCREENMODE) == 5752);
static_assert(offsetof(ConfigRecord, MemoryShare) == 5760);
static_assert(offsetof(ConfigRecord, NoiseSensitivity) == 5768);
static_assert(offsetof(ConfigRecord, CustomMapFile) == 5772);
static_assert(offsetof(ConfigRecord, OptionChars) == 9356);
static_assert(offsetof(ConfigRecord, ReplayLoop) == 9616);
static_assert(offsetof(ConfigRecord, ReplayLoopSpan) == 9620);
static_assert(offsetof(ConfigRecord, ReplaySpeed) == 9624);
static_assert(offsetof(ConfigRecord, IdentMode) == 9632);
static_assert(offsetof(ConfigRecord, DensityPlotEnabled) == 9637);
static_assert(offsetof(ConfigRecord, DensityColour) == 9640);
static_assert(offsetof(ConfigRecord, DensityLevel) == 9656);
static_assert(offsetof(ConfigRecord, DensityAlpha) == 9672);
static_assert(offsetof(ConfigRecord, DensityLegendEnabled) == 9674);

constexpr uint32_t kConfigStamp = 480088;
// The name the record is stored under.
constexpr const char* kConfigFileName = "confdatavk.bin";

// Reads a fixed-size text field without running past it when the terminator is missing.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so a 256-byte field with no NUL yields all 256 characters rather than
  // reading into the next field.
  return std::string(field, strnlen(field, N));
}

// Stores text into a fixed-size field, cut to N - 1 characters and always terminated.
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  // For N = 260 and 300 characters, n = 259 and one zero byte follows. For 5 characters, the
  // remaining 255 bytes are zeroed, so old longer text does not survive in the file image. An
  // embedded NUL in text cuts what FieldText later reads.
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}
