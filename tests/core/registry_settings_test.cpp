/*
 * Checks how settings are loaded from and saved to the registry store, here backed by a text file
 * in registry export format. Each test builds a `ZarvaneState` on a store, calls
 * `LoadRegistrySettings`, then `SaveRegistrySettings`, and compares the fields or the stored
 * values. Loading fills missing values with defaults, holds ranged numbers at their nearest bound,
 * and treats a value of the wrong type or length as missing. A save writes the held values back.
 * When it replaces a line it could not use, it first keeps the old file as a numbered copy and
 * leaves one notice, taken with `TakeNotices`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "core/program_entry.h"
#include "tests/core/state_fixture.h"

namespace {

using zvtest::StateFixture;
constexpr const char* kHklm = RegistryStore::kMachine;
constexpr const char* kKey = ConfigKey::kKeyPath;

// Pins the UTC bias at 1 hour, so the default `UTCOffset` the tests expect, 1.0, does not depend
// on the machine's time zone.
class FixedBiasState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  double UtcBiasHours() const override { return 1.0; }
};

TEST(RegistrySettings, EmptyKeyGivesEveryDefault) {
  StateFixture f;
  FixedBiasState s(f.clock, f.registry);
  // Non-default values set before the load show that loading an empty key overwrites them rather
  // than keeping what the object held.
  s.PlotScale = 9;
  s.SRGTrigLabel = false;
  s.LoadRegistrySettings();
  // A default-constructed `RegistrySettings` supplies the expected `SRGTimeRange`, so that check
  // does not restate its value.
  RegistrySettings defaults;
  EXPECT_EQ(s.PlotScale, 1.0);
  EXPECT_EQ(s.UTCOffset, 1.0);
  EXPECT_EQ(s.NightRangingFactor, 1.5);
  EXPECT_EQ(s.NightRangingBounds, 600.0);
  EXPECT_EQ(s.TRACLifetime, 480);
  EXPECT_TRUE(s.SRGTrigLabel);
  EXPECT_TRUE(s.SRGNormDiff);
  EXPECT_EQ(s.SRG2CGN, 0x02FFCF91);
  EXPECT_EQ(s.NumRangeRings, 15);
  EXPECT_EQ(s.RangeRingSpacing, 150);
  EXPECT_EQ(s.CopyString, RegistrySettings::DefaultCopyString());
  EXPECT_TRUE(s.PlaceDataFile.empty());
  for (int v : s.VectorLnThickness) EXPECT_EQ(v, 1);
  EXPECT_EQ(s.SRGTimeRange, defaults.SRGTimeRange);
}

TEST(RegistrySettings, StoredOddValuesAreRepairedOnLoad) {
  StateFixture f;
  f.registry.WriteDword(kHklm, kKey, "AutoZoomMax", 5000);
  f.registry.WriteDword(kHklm, kKey, "AutoZoomOn", 1);
  f.registry.WriteDword(kHklm, kKey, "Latitude", 52);  // a float stored as a number: missing
  f.registry.WriteDword(kHklm, kKey, "NumRangeRings", static_cast<uint32_t>(-99999));
  f.registry.WriteBinary(kHklm, kKey, "PlotScale", {1, 2, 3});  // not 8 bytes: missing
  f.registry.WriteString(kHklm, kKey, "CopyString", "");
  // 400 characters load as 259, so the loaded path is cut to that length.
  f.registry.WriteString(kHklm, kKey, "PlaceDataFile", std::string(400, 'p'));
  for (int layer = 0; layer < 9; ++layer)
    if (layer != 3) f.registry.WriteDword(kHklm, kKey, "VectorLnThickness" + std::to_string(layer), 4);
  f.state->LoadRegistrySettings();
  // 5000 is above the 1200 upper bound of `AutoZoomMax`, so it is held at 1200.
  EXPECT_EQ(f.state->AutoZoomMax, 1200);
  EXPECT_FALSE(f.state->AutoZoomOn);
  EXPECT_EQ(f.state->Latitude, 0.0);
  EXPECT_EQ(f.state->NumRangeRings, 15);
  EXPECT_EQ(f.state->PlotScale, 1.0);
  // Layer 3 was never written and keeps its default of 1. Every other layer keeps its stored 4,
  // which is inside 1 to 6.
  EXPECT_EQ(f.state->PlaceDataFile.size(), 259u);
  for (int layer = 0; layer < 9; ++layer) EXPECT_EQ(f.state->VectorLnThickness[layer], layer == 3 ? 1 : 4);

  // The save writes the loaded values, not the stored ones: the empty `CopyString` comes back as
  // the default, and `AutoZoomOn` as 0.
  ASSERT_TRUE(f.state->SaveRegistrySettings());
  std::string copy;
  ASSERT_TRUE(f.registry.ReadString(kHklm, kKey, "CopyString", copy));
  EXPECT_EQ(copy, RegistrySettings::DefaultCopyString());
  uint32_t on = 1;
  ASSERT_TRUE(f.registry.ReadDword(kHklm, kKey, "AutoZoomOn", on));
  EXPECT_EQ(on, 0u);
}

// A settings file as a user or another program leaves it: one value per line, in the export format.
class SettingsFileText {
 public:
  // Writes the double's 8 bytes in memory order as `hex:` pairs, the form a binary value takes in
  // the export format.
  void Float(const std::string& name, double v) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%02x,%02x,%02x,%02x,%02x,%02x,%02x,%02x", b[0], b[1], b[2], b[3], b[4],
                  b[5], b[6], b[7]);
    lines_ += "\"" + name + "\"=hex:" + hex + "\n";
  }
  // Writes the value as 8 lowercase hex digits after `dword:`. A negative int passed through
  // `uint32_t` appears in two's complement, e.g. -20 as fffffff0.
  void Dword(const std::string& name, uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    lines_ += "\"" + name + "\"=dword:" + text + "\n";
  }
  // Creates the folder and writes the header with the config key, then every line collected so
  // far. The result is the file a `RegistryStore` is opened on.
  std::filesystem::path Write(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "ZarvaneVesk.reg";
    zvtest::WriteFileBytes(file, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE" +
                                     std::string(kKey) + "]\n" + lines_);
    return file;
  }

 private:
  std::string lines_;
};

// Every number whose range the settings give, as the controls that edit it can store it.
struct RangedSetting {
  std::string name;
  bool isFloat;
  double lo, hi, def;
  // Reads the loaded field as a double, so integer and floating settings are compared the same
  // way.
  std::function<double(const RegistrySettings&)> get;
};

// Holds each setting's range and default in one table, used both to write the file and to check
// the load.
std::vector<RangedSetting> RangedSettings() {
  std::vector<RangedSetting> rows = {
      {"PlotScale", true, 0.001, 1.5, 1.0, [](auto& s) { return s.PlotScale; }},
      {"Latitude", true, -90, 90, 0.0, [](auto& s) { return s.Latitude; }},
      {"Longitude", true, -180, 180, 0.0, [](auto& s) { return s.Longitude; }},
      {"UTCOffset", true, -24, 24, 1.0, [](auto& s) { return s.UTCOffset; }},  // the zone's offset
      {"NightRangingFactor", true, 1.1, 5.0, 1.5, [](auto& s) { return s.NightRangingFactor; }},
      {"NightRangingBounds", true, 0, 1200, 600, [](auto& s) { return s.NightRangingBounds; }},
      {"StrikeBeepRange", false, 10, 1200, 400, [](auto& s) { return s.StrikeBeepRange; }},
      {"AutoZoomMax", false, 25, 1200, 1200, [](auto& s) { return s.AutoZoomMax; }},
      {"AutoZoomMin", false, 25, 2400, 100, [](auto& s) { return s.AutoZoomMin; }},
      {"TRACInfoPopTime", false, 10, 60, 10, [](auto& s) { return s.TRACInfoPopTime; }},
      {"TRACLifetime", false, 300, 1200, 480, [](auto& s) { return s.TRACLifetime; }},
      {"DelayStart", false, 0, 300, 0, [](auto& s) { return s.DelayStart; }},
      {"MapReloadInterval", false, 60, 59940, 300, [](auto& s) { return s.MapReloadInterval; }},
      {"NumRangeRings", false, 0, 40, 15, [](auto& s) { return s.NumRangeRings; }},
  };
  // Each of the nine line-thickness layers, 0 to 8, has the range 1 to 6 and the default 1.
  for (int layer = 0; layer < 9; ++layer)
    rows.push_back({"VectorLnThickness" + std::to_string(layer), false, 1, 6, 1,
                    [layer](auto& s) { return s.VectorLnThickness[layer]; }});
  return rows;
}

// Each case is one settings file in which every ranged value holds the case's value.
TEST(RegistrySettings, ValuesOutsideTheirRangesTakeTheNearestBoundAndNaNTheDefault) {
  // The cases write values far past every bound, to show that loading holds them at a bound rather
  // than overflowing.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // `Same` expects the written value back, `Lo` and `Hi` the setting's bound, and `Def` its
  // default.
  enum class Expect { Same, Lo, Hi, Def };
  // `floatsOnly` marks values with no `int32_t` form (NaN, the infinities, 1e10), which are
  // written only to the floating settings.
  struct Case {
    const char* what;
    std::function<double(const RangedSetting&)> value;
    Expect expect;
    bool floatsOnly;
  } cases[] = {
      {"min", [](auto& r) { return r.lo; }, Expect::Same, false},
      {"max", [](auto& r) { return r.hi; }, Expect::Same, false},
      {"min-1", [](auto& r) { return r.lo - 1; }, Expect::Lo, false},
      {"max+1", [](auto& r) { return r.hi + 1; }, Expect::Hi, false},
      {"NaN", [](auto&) { return std::nan(""); }, Expect::Def, true},
      {"inf", [](auto&) { return kInf; }, Expect::Hi, true},
      {"-inf", [](auto&) { return -kInf; }, Expect::Lo, true},
      {"1e10", [](auto&) { return 1e10; }, Expect::Hi, true},
      {"int max", [](auto&) { return 2147483647.0; }, Expect::Hi, false},
      {"int min", [](auto&) { return -2147483648.0; }, Expect::Lo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsFileText text;
    for (const RangedSetting& r : RangedSettings()) {
      if (c.floatsOnly && !r.isFloat) continue;
      const double v = c.value(r);
      // Integer settings are written as `dword`s through `int32_t`. So "min-1" for `DelayStart` is
      // -1, stored as ffffffff, and must load as the lower bound 0.
      if (r.isFloat)
        text.Float(r.name, v);
      else
        text.Dword(r.name, static_cast<uint32_t>(static_cast<int32_t>(v)));
    }
    // Values without a range keep what was stored.
    text.Float("NoiseRangingAssist", 0.5);
    text.Dword("FirstRingDistance", 5000);
    text.Dword("RangeRingSpacing", static_cast<uint32_t>(-20));
    // Each case gets a new fixture and its own file, so no value carries over from the previous
    // case.
    zvtest::StateFixture f;
    RegistryStore store(text.Write(f.home / "cfg"));
    FixedBiasState s(f.clock, store);
    s.LoadRegistrySettings();
    for (const RangedSetting& r : RangedSettings()) {
      if (c.floatsOnly && !r.isFloat) continue;
      // For example, "max+1" writes 1201 for `AutoZoomMax` and expects 1200, and "NaN" for
      // `PlotScale` expects 1.0.
      const double want = c.expect == Expect::Same ? c.value(r)
                          : c.expect == Expect::Lo ? r.lo
                          : c.expect == Expect::Hi ? r.hi
                                                   : r.def;
      EXPECT_EQ(r.get(s), want) << r.name;
    }
    // The program entry waits the same held delay before any window exists.
    if (!c.floatsOnly) {
      // `ReadStartOptions` reads the same store with only the program name as argument. Its delay
      // must equal the bounded `DelayStart`, not the raw stored value.
      EXPECT_EQ(ReadStartOptions({"zv"}, store).delayStartSeconds, s.DelayStart);
    }
    // These three values stay as written, even -20 for `RangeRingSpacing` and 5000 for
    // `FirstRingDistance`.
    EXPECT_EQ(s.NoiseRangingAssist, 0.5);
    EXPECT_EQ(s.FirstRingDistance, 5000);
    EXPECT_EQ(s.RangeRingSpacing, -20);
  }
}

// The held value is what the next save writes; a value the user stored inside the range is written as
// it was.
TEST(RegistrySettings, HeldValuesAreWrittenBackAtTheNextSave) {
  // 1e10 is above the `PlotScale` bound of 1.5, and 41 is above the 40 allowed for
  // `NumRangeRings`. The latitude lies inside its range.
  SettingsFileText text;
  text.Float("PlotScale", 1e10);
  text.Float("Latitude", 47.123456789);
  text.Dword("NumRangeRings", 41);
  zvtest::StateFixture f;
  std::filesystem::path file = text.Write(f.home / "cfg");
  {
    // The store and state live only in this block. A separate `RegistryStore` then rereads the
    // file, so the checks see what the save put on disk.
    RegistryStore store(file);
    ZarvaneState s(f.clock, store);
    s.LoadRegistrySettings();
    ASSERT_TRUE(s.SaveRegistrySettings());
  }
  RegistryStore reread(file);
  std::vector<uint8_t> bytes;
  double v = 0;
  ASSERT_TRUE(reread.ReadBinary(kHklm, kKey, "PlotScale", bytes));
  std::memcpy(&v, bytes.data(), 8);
  // The bounded value, not the stored 1e10, is what the save wrote.
  EXPECT_EQ(v, 1.5);
  ASSERT_TRUE(reread.ReadBinary(kHklm, kKey, "Latitude", bytes));
  std::memcpy(&v, bytes.data(), 8);
  // An exact comparison: a value inside its range is written back with all its digits.
  EXPECT_EQ(v, 47.123456789);
  uint32_t rings = 0;
  ASSERT_TRUE(reread.ReadDword(kHklm, kKey, "NumRangeRings", rings));
  EXPECT_EQ(rings, 40u);
}

const char* const kSettingsHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\n";

// A value of the wrong type or length counts as missing and its default applies; the line is still the
// user's: the save that replaces it keeps the file as a numbered copy first and names the value, once.
TEST(RegistrySettings, ValueOfTheWrongTypeOrLengthTakesItsDefaultAndIsKeptInACopyBeforeTheSave) {
  // Eight zero bytes are the double 0.0, the default the save writes for `Latitude` and
  // `Longitude`.
  const char* const kZero = "hex:00,00,00,00,00,00,00,00";
  // `line` is the bad value as stored, `def` is what loading must give, and `saved` is the
  // right-hand side the save must write in its place.
  struct Case {
    std::string line;
    const char* name;
    std::function<double(const RegistrySettings&)> get;
    double def;
    std::string saved;
  } cases[] = {
      {"\"Latitude\"=\"55.5\"", "Latitude", [](auto& s) { return s.Latitude; }, 0.0, kZero},
      {"\"Longitude\"=dword:00000037", "Longitude", [](auto& s) { return s.Longitude; }, 0.0, kZero},
      {"\"NumRangeRings\"=hex:05,00,00,00", "NumRangeRings", [](auto& s) { return s.NumRangeRings; }, 15,
       "dword:0000000f"},
      {"\"Latitude\"=hex:00,00,00,00,00,c0,4b", "Latitude", [](auto& s) { return s.Latitude; }, 0.0, kZero},
      {"\"Longitude\"=hex:00,00,00,00,00,80,4b,40,00", "Longitude", [](auto& s) { return s.Longitude; }, 0.0,
       kZero},
      {"\"CopyString\"=dword:00000001", "CopyString", [](auto& s) { return s.CopyString.size(); },
       static_cast<double>(std::strlen(RegistrySettings::DefaultCopyString())),
       std::string("\"") + RegistrySettings::DefaultCopyString() + "\""},
  };
  // The cases cover a string where a double belongs, a `dword` where a double belongs, 4 bytes for
  // a `dword`, 7 and 9 bytes for a double, and a `dword` for a string.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto dir = zvtest::MakeTempDir("cfg");
    const auto file = dir / "ZarvaneVesk.reg";
    // The `AutoStart` line after the bad one checks that one unusable value does not stop the
    // values after it from loading.
    const std::string original = std::string(kSettingsHeader) + c.line + "\n\"AutoStart\"=dword:00000001\n";
    zvtest::WriteFileBytes(file, original);
    zvtest::StateFixture f;
    RegistryStore store(file);
    FixedBiasState s(f.clock, store);
    s.LoadRegistrySettings();
    EXPECT_EQ(c.get(s), c.def);
    EXPECT_TRUE(s.AutoStart);
    EXPECT_TRUE(store.TakeNotices().empty()) << "told when a save replaces it";

    // The first save is the one that replaces the bad line, so it must leave exactly one notice.
    ASSERT_TRUE(s.SaveRegistrySettings());
    const auto notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The notice names the value in parentheses and quotes, and names the copy.
    EXPECT_NE(notices[0].find(std::string("(\"") + c.name + "\")"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("ZarvaneVesk.reg.1.bad"), std::string::npos) << notices[0];
    // The copy holds the file exactly as the user left it, bad line included.
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "ZarvaneVesk.reg.1.bad"), original);
    const std::string saved = zvtest::ReadFileBytes(file);
    // The bad line is gone from the saved file, and the default is written under the same name.
    EXPECT_EQ(saved.find(c.line), std::string::npos);
    EXPECT_NE(saved.find("\"" + std::string(c.name) + "\"=" + c.saved + "\n"), std::string::npos) << saved;

    // The second save has nothing left to replace, so it gives no notice.
    ASSERT_TRUE(s.SaveRegistrySettings());
    EXPECT_TRUE(store.TakeNotices().empty());
    // The folder holds only the settings file and its single `.1.bad` copy, so the second save
    // made no further copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  }
}

// "NoiseRangingAssist" has steps, not a range: a finite value stays for its readers, NaN and the
// infinities take the default, which the next save writes.
TEST(RegistrySettings, NoiseRangingAssistNotFiniteTakesItsDefaultAndIsSavedSo) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // 0.3 stands for any finite value, which is kept and written back unchanged. Only NaN and the
  // infinities are replaced with 1.0.
  for (double stored : {std::nan(""), kInf, -kInf, 0.3}) {
    SCOPED_TRACE(stored);
    SettingsFileText text;
    text.Float("NoiseRangingAssist", stored);
    zvtest::StateFixture f;
    const auto file = text.Write(f.home / "cfg");
    RegistryStore store(file);
    ZarvaneState s(f.clock, store);
    s.LoadRegistrySettings();
    const double want = std::isfinite(stored) ? stored : 1.0;
    EXPECT_EQ(s.NoiseRangingAssist, want);
    ASSERT_TRUE(s.SaveRegistrySettings());
    RegistryStore reread(file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(reread.ReadBinary(kHklm, kKey, "NoiseRangingAssist", bytes));
    // The saved value is still an 8-byte binary value, so the next load reads it as a double.
    ASSERT_EQ(bytes.size(), 8u);
    double v = 0;
    std::memcpy(&v, bytes.data(), 8);
    EXPECT_EQ(v, want);
  }
}

TEST(RegistrySettings, SavedValuesLoadBackWithTheirTypes) {
  StateFixture f;
  f.state->Latitude = 52.5;
  f.state->Longitude = -13.4;
  f.state->NightRangingEnabled = true;
  f.state->SRG2ICP = 0x02AA60EE;
  f.state->TRACLifetime = 900;
  f.state->CopyString = "my station";
  f.state->VectorLnThickness[8] = 6;
  // The save writes the values set just above, taken from the object rather than from a prior
  // load.
  ASSERT_TRUE(f.state->SaveRegistrySettings());

  std::vector<uint8_t> bytes;
  // Doubles are stored as 8 raw bytes, read here with the store's binary read.
  ASSERT_TRUE(f.registry.ReadBinary(kHklm, kKey, "Latitude", bytes));
  double lat;
  std::memcpy(&lat, bytes.data(), 8);
  EXPECT_EQ(lat, 52.5);

  // A new store on the same file path shows that these values come from disk, not from the first
  // store's memory.
  RegistryStore reread(f.registry.Path());
  ZarvaneState back(f.clock, reread);
  back.LoadRegistrySettings();
  EXPECT_EQ(back.Latitude, 52.5);
  EXPECT_EQ(back.Longitude, -13.4);
  EXPECT_TRUE(back.NightRangingEnabled);
  EXPECT_EQ(back.SRG2ICP, 0x02AA60EE);
  EXPECT_EQ(back.TRACLifetime, 900);
  EXPECT_EQ(back.CopyString, "my station");
  EXPECT_EQ(back.VectorLnThickness[8], 6);
  std::string inst;
  EXPECT_TRUE(reread.ReadString(kHklm, kKey, "InstDir", inst));  // never dropped by a save
}

}  // namespace
