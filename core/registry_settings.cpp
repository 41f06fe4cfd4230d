/*
 * Loads and saves the registry-backed settings from one table of rows. Each row names a value and
 * points to the RegistrySettings member it fills, with a default and, for some numbers, a range.
 * Loading walks the table and reads each row by its member's type. A missing value takes the
 * default, and a ranged number is held in its range. The nine vector line thicknesses are read
 * right after TRACLifetime. Saving, inside one store batch, writes a fixed head list, then the
 * thicknesses, then every row from AutoStart on, and succeeds only if every write and the batch's
 * save did.
 */
#include "core/registry_settings.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/config_key.h"
#include "core/setting_range.h"
#include "platform/registry_store.h"

namespace {

using S = RegistrySettings;

// One row of the settings table: a value name and the field it loads into, with its default and, for
// a number with a range, the range it is held to at load.
struct Row {
  const char* name;
  std::variant<double S::*, int32_t S::*, bool S::*, std::string S::*> field;
  double def;  // for doubles, ints and bools
  // Empty for rows with no bound; a double with none still has NaN and the infinities replaced by
  // its default.
  std::optional<SettingRange> range = std::nullopt;
};

// Ranges are in the stored units (degrees, hours, km, seconds): what the controls that edit the values
// can store. A damaged or hand-edited file must not reach the drawing with a scale of 1e10.
constexpr SettingRange kAutoZoomKm{25, 2400};  // the AutoRange steps
constexpr SettingRange kVectorLnThickness{1, 6};

// Built once, on the first call, and shared by load and save.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"PlotScale", &S::PlotScale, 1.0, SettingRange{0.001, 1.5}},
      {"ScreenShotMapOnly", &S::ScreenShotMapOnly, 0},
      {"MapOnlyStatsBar", &S::MapOnlyStatsBar, 0},
      {"ScreenShotUploadCtrl", &S::ScreenShotUploadCtrl, 0},
      {"CopyString", &S::CopyString, 0},
      {"CopyStringLocation", &S::CopyStringLocation, 4},
      {"Latitude", &S::Latitude, 0.0, SettingRange{-90, 90}},
      {"Longitude", &S::Longitude, 0.0, SettingRange{-180, 180}},
      {"UTCOffset", &S::UTCOffset, 0.0, SettingRange{-24, 24}},
      {"NightRangingFactor", &S::NightRangingFactor, 1.5, SettingRange{1.1, 5.0}},
      {"NightRangingBounds", &S::NightRangingBounds, 600.0, SettingRange{0, 1200}},
      {"NightRangingEnabled", &S::NightRangingEnabled, 0},
      // Four steps, not a range: the ranging and the dialog each read any other finite value their own way.
      {"NoiseRangingAssist", &S::NoiseRangingAssist, 1.0},
      {"StrikeBeepRange", &S::StrikeBeepRange, 400, SettingRange{10, 1200}},
      {"StrikeBeepRangeEnabled", &S::StrikeBeepRangeEnabled, 0},
      {"AutoZoomMax", &S::AutoZoomMax, 1200, SettingRange{kAutoZoomKm.lo, 1200}},  // above 1200: 1200
      {"AutoZoomMin", &S::AutoZoomMin, 100, kAutoZoomKm},
      {"AutoZoomOn", &S::AutoZoomOn, 0},
      {"AutoZoomType", &S::AutoZoomType, 0},
      {"TRACInfoPopTime", &S::TRACInfoPopTime, 10, SettingRange{10, 60}},
      {"TRACLifetime", &S::TRACLifetime, 480, SettingRange{5 * 60, 20 * 60}},  // edited in minutes
      // The nine "VectorLnThickness<n>" values sit here; handled beside the table.
      {"AutoStart", &S::AutoStart, 0},
      {"MinSysTray", &S::MinSysTray, 0},
      {"StartMinimized", &S::StartMinimized, 0},
      {"DelayStart", &S::DelayStart, 0, RegistrySettings::kDelayStartRange},
      {"MapReloadEnable", &S::MapReloadEnable, 0},
      {"MapReloadInterval", &S::MapReloadInterval, 300, SettingRange{1 * 60, 999 * 60}},  // edited in minutes
      {"GRng2XBoost", &S::GRng2XBoost, 0},
      {"SRng2XBoost", &S::SRng2XBoost, 0},
      {"SRGTimeRange", &S::SRGTimeRange, 3600},
      {"SRGTrigLabel", &S::SRGTrigLabel, 1},
      {"SRGShowNoise", &S::SRGShowNoise, 0},
      {"SRGStacked", &S::SRGStacked, 0},
      {"SRGSmooth", &S::SRGSmooth, 0},
      {"SRGNormDiff", &S::SRGNormDiff, 1},
      {"SRG2VCol", &S::SRG2VCol, 0xC0C0C0},
      {"SRG2TCol", &S::SRG2TCol, 0xC0C0C0},
      {"SRG2ACol", &S::SRG2ACol, 0x808080},
      {"SRG2ALblCol", &S::SRG2ALblCol, 0xC0C0C0},
      {"SRG2ALineCol", &S::SRG2ALineCol, 0xFFFFFF},
      {"SRG2CLineCol", &S::SRG2CLineCol, 0x00FFFF},
      {"SRG2BaseLineCol", &S::SRG2BaseLineCol, 0xC0C0C0},
      {"SRG2Noise", &S::SRG2Noise, 0x0235577D},
      {"SRG2CGP", &S::SRG2CGP, 0x0000FF},
      {"SRG2CGN", &S::SRG2CGN, 0x02FFCF91},
      {"SRG2ICP", &S::SRG2ICP, 0x02AA60EE},
      {"SRG2ICN", &S::SRG2ICN, 0x00FF00},
      {"SYSClk", &S::SYSClk, 0x00FF00},
      {"LSIBGND", &S::LSIBGND, 0x02333333},
      {"LSIBNGCOL", &S::LSIBNGCOL, 0xFFFFFF},
      {"LSIDISTCOL", &S::LSIDISTCOL, 0x00FF00},
      {"PhaseErrorCheck", &S::PhaseErrorCheck, 0},
      {"DiscardArtificialNoise", &S::DiscardArtificialNoise, 0},
      {"CGRanging", &S::CGRanging, 0},
      {"NegativeCGRanging", &S::NegativeCGRanging, 0},
      {"PlotCGonly", &S::PlotCGonly, 0},
      {"NumRangeRings", &S::NumRangeRings, 15, SettingRange{0, 40}},
      {"FirstRingDistance", &S::FirstRingDistance, 50},
      {"RangeRingSpacing", &S::RangeRingSpacing, 150},
      {"PlaceDataFile", &S::PlaceDataFile, 0},
      {"DrawPlaceData", &S::DrawPlaceData, 0},
      {"CASingleStrikeEnabled", &S::CASingleStrikeEnabled, 0},
  };
  return rows;
}

// The first rows are saved in an order of their own; the rest follow in table order.
const char* const kSaveHead[] = {"PlotScale", "ScreenShotMapOnly", "ScreenShotUploadCtrl", "MapOnlyStatsBar",
                                 "Latitude", "Longitude", "UTCOffset", "NightRangingFactor",
                                 "NightRangingBounds", "NightRangingEnabled", "NoiseRangingAssist",
                                 "CopyString", "CopyStringLocation", "StrikeBeepRange",
                                 "StrikeBeepRangeEnabled", "AutoZoomMax", "AutoZoomMin", "AutoZoomOn",
                                 "AutoZoomType", "TRACInfoPopTime", "TRACLifetime"};

// Layers 0 to 8 give VectorLnThickness0 to VectorLnThickness8.
std::string VectorName(int layer) { return "VectorLnThickness" + std::to_string(layer); }

void LoadRow(S& s, const Row& row, const ConfigKey& key, double utcBias) {
  std::string name = row.name;
  // std::visit picks the branch by the row's member type, so that type alone decides which reader
  // and fallback apply.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, double>) {
          double v;
          key.RegReadFloat(name, v);
          // UTCOffset falls back to the bias the caller hands in, not to the table's 0.
          const double def = name == "UTCOffset" ? utcBias : row.def;
          // The key reports a missing value as kMissingFloat, which is replaced by the default
          // before the range check.
          if (v == ConfigKey::kMissingFloat) v = def;
          if (row.range) {
            KeepFieldInRange(v, *row.range, def);
          } else if (!std::isfinite(v)) {
            v = def;  // no bound to take: NaN and the infinities are as good as missing
          }
          s.*member = v;
        } else if constexpr (std::is_same_v<T, int32_t>) {
          int32_t v;
          key.RegReadInteger(name, v);
          // Integer defaults come from the double column; the largest there, 0x02FFCF91, fits
          // int32_t exactly.
          if (v == ConfigKey::kMissingInt) v = static_cast<int32_t>(row.def);
          if (row.range) KeepFieldInRange(v, *row.range, row.def);
          s.*member = v;
        } else if constexpr (std::is_same_v<T, bool>) {
          bool v;
          // Booleans take their default inside the read rather than through a sentinel.
          key.RegReadBool(name, v, row.def != 0);
          s.*member = v;
        } else {
          std::string v;
          key.RegReadString(name, v);
          // Any string other than CopyString is capped at kPlaceDataFileMax; CopyString gets the
          // default text when empty and has its own cap.
          size_t cap = RegistrySettings::kPlaceDataFileMax;
          if (name == "CopyString") {
            if (v.empty()) v = RegistrySettings::DefaultCopyString();
            cap = RegistrySettings::kCopyStringMax;
          }
          // Longer strings are cut to the cap, not refused.
          if (v.size() > cap) v.resize(cap);
          s.*member = v;
        }
      },
      row.field);
}

bool SaveRow(const S& s, const Row& row, ConfigKey& key) {
  return std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        if constexpr (std::is_same_v<T, double>) {
          return key.RegWriteFloat(row.name, s.*member);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          return key.RegWriteInteger(row.name, s.*member);
        } else if constexpr (std::is_same_v<T, bool>) {
          return key.RegWriteBool(row.name, s.*member);
        } else {
          return key.RegWriteString(row.name, s.*member);
        }
      },
      row.field);
}

}  // namespace

const char* RegistrySettings::DefaultCopyString() { return "Lightning data by ZarvaneVesk"; }

void RegistrySettings::LoadRegistrySettings(const ConfigKey& key, double utcBiasHours) {
  for (const Row& row : Rows()) {
    LoadRow(*this, row, key, utcBiasHours);
    std::string name = row.name;
    // AutoZoomOn is read and then forced off, so auto zoom never starts on, whatever was stored.
    if (name == "AutoZoomOn") AutoZoomOn = false;
    // The thicknesses are read at this point of the table, after TRACLifetime. A missing one is 1,
    // and each is held to 1..6.
    if (name == "TRACLifetime") {
      for (int layer = 0; layer < 9; ++layer) {
        int32_t v;
        key.RegReadInteger(VectorName(layer), v);
        if (v == ConfigKey::kMissingInt) v = 1;
        KeepFieldInRange(v, kVectorLnThickness, 1);
        VectorLnThickness[layer] = v;
      }
    }
  }
}

bool RegistrySettings::SaveRegistrySettings(ConfigKey& key) const {
  bool ok = true;
  {
  // The inner braces end the batch, so its destructor has run before LastSaveOk is read.
  RegistryStore::Batch batch(key.Store());
  auto find = [](const std::string& name) -> const Row* {
    for (const Row& row : Rows())
      if (name == row.name) return &row;
    return nullptr;
  };
  // Every name here must be a row of the table, because what find returns is dereferenced. Writing
  // first and and-ing afterwards keeps one failure from skipping the later writes.
  for (const char* name : kSaveHead) ok = SaveRow(*this, *find(name), key) && ok;
  for (int layer = 0; layer < 9; ++layer) ok = key.RegWriteInteger(VectorName(layer), VectorLnThickness[layer]) && ok;
  // The head list holds exactly the 21 rows before AutoStart, so with this tail every row is
  // written once. A row added before AutoStart must also go into the head list, or it is never
  // saved.
  bool tail = false;
  for (const Row& row : Rows()) {
    if (std::string(row.name) == "AutoStart") tail = true;
    if (tail) ok = SaveRow(*this, row, key) && ok;
  }
  }
  // True only when every write returned true and the store's save of the batch succeeded.
  return ok && key.Store().LastSaveOk();
}
