// Writes the fuzz targets' seed corpora with the project's own writers:
//   zv_fuzz_seeds <folder>   (one sub-folder per target)
#include <QImage>
#include <QString>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_file.h"
#include "core/vector_map.h"
#include "core/config_file.h"
#include "core/config_key.h"
#include "core/registry_settings.h"
#include "core/ranging_kernel.h"
#include "core/zv24_graph.h"
#include "drivers/pci/brivex_block.h"
#include "drivers/usb/kx60_records.h"
#include "fuzz/fuzz_support.h"
#include "maputil/map_file.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/jpeg_bytes.h"

namespace fs = std::filesystem;

namespace {

// The folder is created on every call, so each seed function can write into a sub-folder that does
// not exist yet. The stream is a temporary, so the file is closed at the end of the statement.
void Put(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Seeds are copied from files the project's own writers produced, so they start from exactly the
// bytes those writers emit.
std::string Copy(const fs::path& file) { return zvfuzz::ReadAll(file); }

// The measured and corrected values are set equal, and TstampMs is the same instant in
// milliseconds: t = 36000 gives 36,000,000. The date fields match the fixed day of the targets'
// clocks and the archive name.
StrikeRecord Strike(uint32_t t, double bearing, int32_t km, int16_t type, int16_t polarity) {
  StrikeRecord r{};
  r.BearingMeasured = r.BearingCorrected = bearing;
  r.Tstamp = t;
  r.TstampMs = t * 1000;
  r.DistanceMeasured = r.DistanceCorrected = km;
  r.StrikeType = type;
  r.Polarity = polarity;
  r.Year = 2026;
  r.Month = 7;
  r.Day = 4;
  return r;
}

// Builds an empty day file, appends three records to it, and keeps four copies: the empty file,
// the whole file, one cut inside its last record, and one cut inside its header.
void ArchiveSeeds(const fs::path& out) {
  fs::path file = zvfuzz::WorkDir() / "20260704.zrv";
  ArchiveCounters counters{3, 1, 1, 0, 1, 1, 0, 0};
  CreateArchiveFile(file, NewArchiveHeader(), counters);
  Put(out, "empty_day", Copy(file));
  std::string ok;
  std::string note;
  ArchiveAppender app;
  app.Open(file, counters, note);
  // Three 64-byte records placed back to back at offsets 0, 64 and 128.
  std::vector<uint8_t> bytes(64 * 3);
  EncodeArchiveRecord(Strike(36000, 245.5, 42, 0, 1), bytes.data());
  EncodeArchiveRecord(Strike(36010, 12.0, 180, 1, 0), bytes.data() + 64);
  // The third record carries -1 for bearing, distance, type and polarity.
  StrikeRecord noise = Strike(36020, -1.0, -1, -1, -1);
  EncodeArchiveRecord(noise, bytes.data() + 128);
  size_t landed = 0;
  app.Append(bytes.data(), bytes.size(), true, landed);
  app.Close();
  std::string day = Copy(file);
  Put(out, "three_records", day);
  // Dropping 20 bytes leaves the last 64-byte record incomplete.
  Put(out, "torn_tail", day.substr(0, day.size() - 20));
  // 300 bytes is shorter than the 532-byte header the replay target requires before it counts any
  // records.
  Put(out, "torn_header", day.substr(0, 300));
}

// Saves the default record, then the same record with fields pushed past their ranges, so the
// loader's range handling is reached. For example, MemoryShare = 5.0 lies far above the 0.05 to
// 0.2 that the config target requires after loading.
void ConfigSeed(const fs::path& out) {
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, "/home/user/.local/share/zarvanevesk");
  fs::path file = zvfuzz::WorkDir() / "confdatavk.bin";
  SaveConfigFile(cfg, file);
  Put(out, "defaults", Copy(file));
  // A record damaged or edited by hand: numbers beyond both ends of their ranges, NaN and infinities.
  cfg.SymbolShape[2] = 0;
  cfg.SymbolSize[5] = 9;
  cfg.HistoryInterval = 1000;
  cfg.TracLineWidth = 0;
  cfg.RangingCorrection = -std::numeric_limits<float>::infinity();
  cfg.CouplingAngle = std::nan("");
  cfg.CouplingRange = 1e10;
  cfg.ComPort = 9;
  cfg.AntennaAlignment = -91;
  cfg.Squelch = 16;
  cfg.StrikePersistence = 0;
  cfg.CloseAlarmRange = 0xFFFFFFFF;
  cfg.AlarmLoops = 0;
  cfg.AlarmPause = 481;
  cfg.IndicatorLitTime[1] = 39;
  cfg.NoiseBeepPitch = 0xFFFF;
  cfg.RangingKernel[0][0] = std::numeric_limits<double>::infinity();
  cfg.RangingKernel[3][4] = std::nan("");
  cfg.RangingKernel[7][6] = -101;
  cfg.MemoryShare = 5.0;
  cfg.DensityAlpha = 256;
  // Written to the same file after the defaults have been copied out, so both seeds exist.
  SaveConfigFile(cfg, file);
  Put(out, "out_of_range", Copy(file));
}

// First a small file holding a string, a dword and a binary value under the machine hive and one
// dword under the user hive. Then the full set of program settings, in the registry-export text
// the store writes.
void RegistrySeed(const fs::path& out) {
  fs::path file = zvfuzz::WorkDir() / "seed.reg";
  RegistryStore store(file);
  const char* key = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
  store.WriteString(RegistryStore::kMachine, key, "InstDir", "/home/user/zarvane");
  store.WriteString(RegistryStore::kMachine, key, "COM1", "/dev/ttyUSB0");
  store.WriteDword(RegistryStore::kMachine, key, "DisplayMode", 2);
  store.WriteBinary(RegistryStore::kMachine, key, "MapCenter", {0x00, 0x10, 0xff, 0x7f});
  store.WriteDword(RegistryStore::kUser, key, "MinSysTray", 1);
  Put(out, "settings", Copy(file));

  // Every setting the program saves, then the same with numbers a damaged or hand-edited file holds.
  fs::path all = zvfuzz::WorkDir() / "program.reg";
  RegistryStore programStore(all);
  ConfigKey config(programStore);
  // A default-constructed RegistrySettings saves its default values through the ConfigKey into
  // programStore.
  RegistrySettings{}.SaveRegistrySettings(config);
  Put(out, "program_settings", Copy(all));
  // These writes go through the same key and store, so the second copy holds the defaults with
  // these values replaced. NumRangeRings 41 is one above the target's limit of 40, PlotScale 1e10
  // is above 1.5, and a NaN Latitude fails the |Latitude| <= 90 check.
  config.RegWriteFloat("PlotScale", 1e10);
  config.RegWriteFloat("Latitude", std::nan(""));
  config.RegWriteFloat("Longitude", -std::numeric_limits<double>::infinity());
  config.RegWriteFloat("UTCOffset", 25);
  config.RegWriteFloat("NightRangingFactor", 0);
  config.RegWriteFloat("NightRangingBounds", std::numeric_limits<double>::infinity());
  config.RegWriteFloat("NoiseRangingAssist", 0.5);
  config.RegWriteInteger("AutoZoomType", 1);
  config.RegWriteInteger("AutoZoomMax", 5000);
  config.RegWriteInteger("NumRangeRings", 41);
  config.RegWriteInteger("VectorLnThickness3", 0);
  config.RegWriteInteger("DelayStart", 100000);
  config.RegWriteInteger("TRACLifetime", -1);
  config.RegWriteInteger("MapReloadInterval", 0x7FFFFFFF);
  Put(out, "out_of_range", Copy(all));
}

// Fills the 8 by 7 kernel with (s - b) * 0.5, giving values from -3.0 (s = 0, b = 6) to 3.5 (s =
// 7, b = 0). All of them are finite, as the kernel target needs for a file to load.
void KernelSeed(const fs::path& out) {
  RangingKernelFile kernel{};
  for (int s = 0; s < 8; ++s)
    for (int b = 0; b < 7; ++b) kernel.kernel[s][b] = (s - b) * 0.5;
  kernel.KernelRevMajor = 1;
  std::strcpy(kernel.KernelComment, "seed kernel");
  fs::path file = zvfuzz::WorkDir() / "seed.krn";
  WriteKernelFile(file, kernel);
  Put(out, "kernel", Copy(file));
}

// 150 samples, one every 20 s from t = 40000 up to 42980. Each channel cycles with a different
// period. At t = 40000, t / 20 = 2000 gives 2 for the all channel (2000 % 37), 0 for the close
// channel and 2 for the noise channel.
void GraphSeed(const fs::path& out) {
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  fs::path home = zvfuzz::WorkDir() / "seedhome";
  // The graph's data file lives in a graph sub-folder of its home, so that folder must exist
  // before SaveData runs.
  fs::create_directories(home / "graph");
  ZV24Graph graph(clock, "seed", home.c_str(), 3600, false);
  for (int32_t t = 40000; t < 43000; t += 20) {
    graph.SetChannelValue(ZV24Graph::kCodeAll, (t / 20) % 37, t);
    graph.SetChannelValue(ZV24Graph::kCodeClose, (t / 20) % 5, t);
    graph.SetChannelValue(ZV24Graph::kCodeNoise, (t / 20) % 3, t);
  }
  graph.SaveData();
  Put(out, "day", Copy(graph.DataFilePath()));
}

// Each line ends in CR LF, and several seeds hold more than one sentence, so line assembly has to
// separate them.
void SerialSeeds(const fs::path& out) {
  Put(out, "strike", "$WIMLI,1,12.5,245\r\n");
  Put(out, "status", "$WIMST,1,2,3,4,90.5\r\n$GPGGA,120000,5230.1,N,01320.5,E,1,08,0.9,35.2,M,,,,\r\n");
  Put(out, "gps", "$GPRMC,120000,A,5230.1,N,01320.5,E,12.5,90.0,040726,,\r\n$WIMLI,1,0.5,359.9\r\n");
  // A receiver that combines satellite systems names itself by other talkers.
  Put(out, "gnss",
      "$WIMST,1,2,3,4,90.5\r\n$GNGGA,120000,5230.1,N,01320.5,E,1,12,0.9,35.2,M,,,,\r\n"
      "$BDRMC,120000,A,5230.1,N,01320.5,E,12.5,90.0,040726,,\r\n$PGRMC,1,2\r\n");
}

void UsbSeeds(const fs::path& out) {
  // The target reads in chunks of 1 + data[0] * 16, so 0x10 gives 257-byte reads.
  std::string frame(1, '\x10');  // read size
  frame += "$KX60 READY\n[";
  // The payload bytes are (i * 37) & 0x7f and so always stay below 0x80.
  for (int i = 0; i < kKx60FramePayloadBytes; ++i) frame += static_cast<char>((i * 37) & 0x7f);
  frame += "]\n:STATUS 1\n";
  Put(out, "frame", frame);
  // A noisy line as long as the parser still takes, behind a small read size.
  Put(out, "long_line", std::string(1, '\x02') + "$" + std::string(2990, 'N') + "\n");
}

// Block bytes are (i * 13) & 0xff, so the first byte is 0. Fed alone, the "block" seed therefore
// passes the whole-block size check, then feeds its remaining 2047 bytes one at a time, never
// completing a block.
void PciSeed(const fs::path& out) {
  std::string block(kBrivexBlockSize, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 13) & 0xff);
  Put(out, "block", block);
  // The lead byte 0x20 gives 1 + 32 * 8 = 257-byte pieces. One whole block is completed and
  // pushed, while the 700 trailing bytes never complete a second one.
  Put(out, "pieces", std::string(1, '\x20') + block + block.substr(0, 700));
}

// Sixty six-byte strikes in the layout the tracker target decodes.
void TrackerSeed(const fs::path& out) {
  std::string s;
  for (int i = 0; i < 60; ++i) {
    // Inverts the target's bearing = raw * 400 / 65536 - 20. For i = 0: (220 + 20) * 163.84 =
    // 39321.6 truncates to 39321, which decodes to about 219.996.
    uint16_t b = static_cast<uint16_t>((220 + (i % 7)) * 65536.0 / 400.0 + 20 * 65536.0 / 400.0);
    uint16_t d = static_cast<uint16_t>(80 + (i % 5));
    s += static_cast<char>(b & 0xff);
    s += static_cast<char>(b >> 8);
    s += static_cast<char>(d & 0xff);
    s += static_cast<char>(d >> 8);
    // A time step byte of 3 advances the target's clock by 3 * 7 = 21 s per strike.
    s += static_cast<char>(3);
    // In the target, 0x80 starts a new cell with class 128 % 6 - 1 = 1. 0x41 assigns with class 65
    // % 6 - 1 = 4 and sets the 0x40 merge bit every tenth strike. 0x01 assigns with class 0.
    s += static_cast<char>(i == 0 ? 0x80 : (i % 10 == 0 ? 0x41 : 0x01));
  }
  Put(out, "storm", s);
}

// Bitmaps with the 52- and 56-byte information headers other programs write.
std::vector<std::pair<std::string, std::string>> LayoutSeeds() {
  const struct {
    const char* seed;
    const char* layout;
    uint32_t headerSize;
  } seeds[] = {{"v2_565", "16-bit bit-fields 565", 52},
               {"v3_rgba_topdown", "32-bit bit-fields RGBA", 56},
               {"v3_8bit", "8-bit", 56},
               {"v2_rle4", "4-bit run-length", 52},
               {"v3_24bit", "24-bit top-down", 56},
               {"v3_1010102", "32-bit bit-fields 10-10-10", 56}};
  std::vector<std::pair<std::string, std::string>> files;
  // Each layout is encoded at 11 by 6 with a 40-byte information header, whose size field is then
  // rewritten to 52 or 56.
  for (const auto& s : seeds) {
    const std::string forty = zvtest::EncodeBmpLayout(zvtest::BmpLayoutNamed(s.layout), 11, 6, nullptr);
    files.emplace_back(s.seed, zvtest::WithInfoHeaderSize(forty, s.headerSize));
  }
  return files;
}

void BitmapSeed(const fs::path& out) {
  QImage image(16, 12, QImage::Format_RGB32);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(x * 16, y * 20, 128));
  fs::path file = zvfuzz::WorkDir() / "seed.bmp";
  QString error;
  zrvmap::SaveBitmapFile(QString::fromStdString(file.string()), image, error);
  const std::string bottomUp = Copy(file);
  Put(out, "map", bottomUp);
  Put(out, "topdown", zvtest::TopDownBmp(bottomUp));
  for (const auto& [name, bytes] : LayoutSeeds()) Put(out, name, bytes);
}

// A sound as libsndfile writes it in the given container.
std::string WrittenWav(int format, int channels) {
  // Every call overwrites the same file, so each result is copied out before the next call. If the
  // file cannot be opened, the result is an empty string.
  fs::path file = zvfuzz::WorkDir() / "seed.wav";
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = channels;
  info.format = format;
  SNDFILE* snd = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!snd) return {};
  // 200 frames of interleaved samples, so a stereo file holds 400 shorts.
  std::vector<short> samples(200 * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(i * 97);
  sf_writef_short(snd, samples.data(), 200);
  sf_close(snd);
  return Copy(file);
}

// The RIFF and data sizes a writer to a pipe leaves behind, as it cannot go back to fill them in.
std::string Streamed(std::string wav, uint32_t riffSize, uint32_t dataSize) {
  // Writes v little-endian at byte offset at, the order RIFF sizes use.
  auto put = [&wav](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) wav[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  const size_t data = wav.find("data");
  // The RIFF size sits at offset 4 and the data size at 4 bytes past the "data" id. Input that
  // lacks room for either field is returned unchanged.
  if (wav.size() < 12 || data == std::string::npos || data + 8 > wav.size()) return wav;
  put(4, riffSize);
  put(data + 4, dataSize);
  return wav;
}

// An RF64 file as a converter writing to a pipe leaves it: the ds64 sizes never filled in, the data
// chunk's size all ones.
std::string UnfilledRf64(std::string rf64) {
  const size_t ds64 = rf64.find("ds64");
  const size_t data = rf64.find("data");
  // The 24 bytes after the ds64 id and its size field hold three 8-byte sizes. Requiring ds64 + 32
  // <= data keeps the zeroed span before the data chunk.
  if (ds64 == std::string::npos || data == std::string::npos || data + 8 > rf64.size() || ds64 + 32 > data)
    return rf64;
  rf64.replace(ds64 + 8, 24, std::string(24, '\0'));  // RIFF size, data size, sample count
  rf64.replace(data + 4, 4, std::string(4, '\xFF'));
  return rf64;
}

void WavSeeds(const fs::path& out) {
  const std::string mono = WrittenWav(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
  Put(out, "mono", mono);
  Put(out, "stereo", WrittenWav(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2));
  // Big-endian, as the decoder itself writes it.
  Put(out, "rifx", WrittenWav(SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1));
  Put(out, "streamed", Streamed(mono, 0xFFFFFFFFu, 0xFFFFFFFFu));
  // The added byte makes the length odd. The two sizes differ by 36, as RIFF size (file size - 8)
  // and data size (file size - 44) do when the header is 44 bytes.
  Put(out, "streamed_speech", Streamed(mono + "x", 0x7FFFF024u, 0x7FFFF000u));
  const std::string rf64 = WrittenWav(SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2);
  Put(out, "rf64", rf64);
  // A writer to a pipe that leaves 0 for the size of the last chunk, or a ds64 never filled in.
  Put(out, "streamed_zero", Streamed(mono, static_cast<uint32_t>(mono.size() - 8), 0));
  Put(out, "rf64_piped", UnfilledRf64(rf64));
}

void VectorMapSeed(const fs::path& out) {
  // A header for two objects inside a 1000 by 800 extent. Layers 0 and 1 are named and start at
  // objects 0 and 1; the other layers hold -1, which the vector map target accepts as no first
  // object.
  VectorMapHeader h{};
  h.magic[0] = 'M';
  h.magic[1] = 'V';
  h.numObjects = 2;
  h.minx = 0;
  h.miny = 0;
  h.maxx = 1000;
  h.maxy = 800;
  h.zoom = 1.0;
  h.aspect = 1.0;
  for (int i = 0; i < 10; ++i) h.LayerColours[i] = 0x00204080u + static_cast<uint32_t>(i);
  std::strcpy(h.LayerNames[0], "Coast");
  std::strcpy(h.LayerNames[1], "Rivers");
  for (int i = 0; i < kVectorLayers; ++i) h.LayerFirstObject[i] = i < 2 ? i : -1;
  uint8_t head[kVectorMapHeaderSize];
  EncodeVectorMapHeader(h, head);
  std::string file(reinterpret_cast<char*>(head), sizeof head);
  auto le32 = [&file](int32_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  };
  // A filled polygon of four points, then a polyline of three.
  le32(0), le32(2), le32(4);
  for (int32_t p : {100, 100, 900, 100, 900, 700, 100, 700}) le32(p);
  le32(1), le32(5), le32(3);
  for (int32_t p : {0, 400, 500, 420, 1000, 380}) le32(p);
  Put(out, "two_layers", file);
}

// The lead byte picks the decoder in the picture target: 0x01 is odd and goes to JPEG, 0x00 is
// even and goes to BMP. std::string(1, '\0') is used because a "\0" literal would convert to an
// empty string and lose the byte.
void PictureSeeds(const fs::path& out) {
  QImage image(24, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) image.setPixel(x, y, qRgb(x * 10, y * 15, 90));
  Put(out, "baseline", "\x01" + zvtest::EncodeJpeg(image, false));
  Put(out, "progressive", "\x01" + zvtest::EncodeJpeg(image, true));
  fs::path file = zvfuzz::WorkDir() / "seed.bmp";
  QString error;
  zrvmap::SaveBitmapFile(QString::fromStdString(file.string()), image, error);
  const std::string bitmap = Copy(file);
  Put(out, "bitmap", std::string(1, '\0') + bitmap);
  Put(out, "topdown", std::string(1, '\0') + zvtest::TopDownBmp(bitmap));
  Put(out, "topdown8", std::string(1, '\0') + zvtest::TopDownBmp(zvtest::EncodeBmp(zvtest::PatternForBmp(9, 5, true))));
  for (const auto& [name, bytes] : LayoutSeeds()) Put(out, name, std::string(1, '\0') + bytes);
  Put(out, "extraneous", "\x01" + zvtest::WithBytesBeforeAMarker(zvtest::EncodeJpeg(image, false), "\x12\x34"));
  // Three four-value inks, encoded once as plain CMYK and once in Adobe's YCCK form.
  const std::vector<zvtest::Ink> inks = {{0, 255, 255, 0}, {0, 0, 0, 128}, {64, 128, 192, 64}};
  Put(out, "cmyk", "\x01" + zvtest::EncodeInkJpeg(inks, zvtest::InkForm::Cmyk));
  Put(out, "ycck", "\x01" + zvtest::EncodeInkJpeg(inks, zvtest::InkForm::AdobeYcck));
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage returns 2; every seed set goes to its own sub-folder of the one folder given.
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv_fuzz_seeds <folder>\n");
    return 2;
  }
  fs::path root = argv[1];
  // The first call into WorkDir here also redirects the XDG folders, before any writer below runs.
  ArchiveSeeds(root / "fuzz_archive");
  ConfigSeed(root / "fuzz_config_file");
  RegistrySeed(root / "fuzz_registry");
  KernelSeed(root / "fuzz_kernel_file");
  GraphSeed(root / "fuzz_graph_data");
  SerialSeeds(root / "fuzz_kx40_link");
  UsbSeeds(root / "fuzz_kx60_stream");
  PciSeed(root / "fuzz_brivex_block");
  TrackerSeed(root / "fuzz_tracker_feed");
  BitmapSeed(root / "fuzz_zrvmap_bmp");
  WavSeeds(root / "fuzz_wav_slot");
  VectorMapSeed(root / "fuzz_vector_map");
  PictureSeeds(root / "fuzz_map_picture");
  return 0;
}
