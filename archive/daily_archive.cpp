// The daily archive of ZarvaneState: creating and loading the day file, appending the ring's records,
// the counters, the day change, clipping and the move into the store folder.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive_file.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"

namespace {
std::string Bool(bool b) { return b ? "true" : "false"; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool OpenForAppend(ZarvaneState& s, ArchiveAppender& file) {
  std::string note;
  if (!file.Open(s.ArchivePath(), s.ArchiveCountersImage, note)) return false;
  if (!note.empty()) s.WriteLog("SaveStrikes() " + s.ArchiveName + ": " + note);
  return true;
}
}  // namespace

std::string ZarvaneState::ArchiveFileName() const {
  LocalTime t = clock.Now();
  return ArchiveDayName(t.year, t.month, t.day);
}

void ZarvaneState::SetArchiveDay(int year, int month, int day) {
  ArchiveYear = year;
  ArchiveMonth = month;
  ArchiveDay = day;
  ArchiveName = ArchiveDayName(year, month, day);
}

ArchiveCounters ZarvaneState::DayStatistics() const {
  ArchiveCounters c{};
  c.CumStrikes = DayStrikeCount;
  c.CumNoises = DayNoiseCount;
  c.CumClose = DayCloseCount;
  c.CumICP = DayClassCounts[0];
  c.CumICN = DayClassCounts[1];
  c.CumCGP = DayClassCounts[2];
  c.CumCGN = DayClassCounts[3];
  return c;
}

void ZarvaneState::SetDayStatistics(const ArchiveCounters& c) {
  DayStrikeCount = c.CumStrikes;
  DayNoiseCount = c.CumNoises;
  DayCloseCount = c.CumClose;
  DayClassCounts[0] = c.CumICP;
  DayClassCounts[1] = c.CumICN;
  DayClassCounts[2] = c.CumCGP;
  DayClassCounts[3] = c.CumCGN;
}

void ZarvaneState::CountersFromDayStatistics() {
  ArchiveCounters& c = ArchiveCountersImage;
  c = DayStatistics();
  // The events count every stored record at once; the file may only claim the ones it holds. Events of a
  // later day (stored after midnight, before the switch) are that day's, whether archived or not.
  SubtractCounters(c, lostCounts_);
  SubtractCounters(c, UnsavedRingCounts(CounterRule(true), RingDays::ArchiveDay));
  SubtractCounters(c, UnsavedRingCounts(CounterRule(false), RingDays::LaterDays));
}

void ZarvaneState::DayStatisticsFromCounters() {
  SetDayStatistics(ArchiveCountersImage);
  // The statistics start again from the file: records given up before are no longer in them.
  lostCounts_ = ArchiveCounters{};
}

DayCounterRule ZarvaneState::CounterRule(bool noiseArchived) const {
  DayCounterRule rule;
  rule.plotScale = PlotScale;
  rule.closeRange = CFG.CloseAlarmRange;
  rule.countNoise = !noiseArchived || CFG.ArchiveNoises() != '0';
  return rule;
}

ArchiveCounters ZarvaneState::UnsavedRingCounts(const DayCounterRule& rule, RingDays which) const {
  ArchiveCounters c{};
  const int32_t slots = static_cast<int32_t>(StrikeRing.size());
  if (slots == 0) return c;
  const int32_t head = StrikeRingHead >= 0 && StrikeRingHead < slots ? StrikeRingHead : 0;
  int32_t index = SaveCursor >= 0 && SaveCursor < slots ? SaveCursor : StrikeRingTail;
  // Every unsaved record lies from SaveCursor through the head slot (the whole ring after a lap).
  int64_t steps = (static_cast<int64_t>(head) - index + slots) % slots + 1;
  if (saveCursorLapped_ && index == head) steps = slots;
  for (; steps > 0; --steps, index = index + 1 >= slots ? 0 : index + 1) {
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(index)];
    if (r.Saved || IsEmptyStrikeRecord(index)) continue;
    if (which != RingDays::All && RecordIsOfLaterDay(r) != (which == RingDays::LaterDays)) continue;
    CountRecord(r, rule, c);
  }
  return c;
}

bool ZarvaneState::RaiseCountersToRecords(const std::string& dayName, ArchiveCounters& counters,
                                          ArchiveCounters records, const std::string& who) {
  // A day cut into parts keeps counting across them: their records are the day's too.
  const DayCounterRule rule = CounterRule(false);
  const std::string prefix = dayName.size() > 4 ? dayName.substr(0, dayName.size() - 4) + "_" : "";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(HOME_DIR, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (prefix.empty() || name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".zrv") != 0)
      continue;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    ArchiveReader part;
    if (!part.Open(it->path())) continue;
    for (StrikeRecord r; part.Next(r);)
      if (CheckLoadedRecord(r) != RecordCheck::Rejected) CountRecord(r, rule, records);
  }
  // Counters are written only now and then, so a killed program leaves them behind its records. Only
  // ever raised: a count above the records may be right (noise not archived, parts moved away).
  const std::string raised = RaiseCountersTo(counters, records);
  if (raised.empty()) return false;
  WriteLog(who + " counters of " + dayName + " lagged its records, raised: " + raised);
  return true;
}

bool ZarvaneState::ReadDayFileCounts(const std::filesystem::path& path, ArchiveCounters& counters,
                                     ArchiveCounters& records) const {
  ArchiveReader reader;
  if (!reader.Open(path)) return false;
  counters = reader.Counters();
  records = ArchiveCounters{};
  const DayCounterRule rule = CounterRule(false);
  for (StrikeRecord r; reader.Next(r);)
    if (CheckLoadedRecord(r) != RecordCheck::Rejected) CountRecord(r, rule, records);
  return true;
}

void ZarvaneState::ResetIndicatorTimes() {
  StrikeLampTime = 0;
  NoiseLampTime = 0;
  UpdateNightFactor();
}

bool ZarvaneState::PrepareArchive(bool resetHeaders) {
  WriteLog("PrepareArchive() resetHeaders=" + Bool(resetHeaders));
  LocalTime t = clock.Now();
  SetArchiveDay(t.year, t.month, t.day);
  LastSavedTstamp = 0;
  WriteLog("PrepareArchive() filename=" + ArchiveName);
  if (archiveStarted_) {
    // Past start-up the ring holds newer records than any file: it is never reloaded.
    bool ok = EnsureDayFile(resetHeaders);
    ResetIndicatorTimes();
    return ok;
  }
  archiveStarted_ = true;
  if (!FolderMode(HOME_DIR, homeFolderMode_)) homeFolderMode_ = 0;
  if (!PathIsFile(ArchivePath())) {
    WriteLog("PrepareArchive() FileExistsNOT branch");
    if (resetHeaders) {
      WriteLog("PrepareArchive() Resetting header");
      ArchiveCountersImage = ArchiveCounters{};
      DayStatisticsFromCounters();
    }
    ArchiveHeaderImage = NewArchiveHeader();
    ArchiveCountersImage.CountersReserved = 0;
    switch (CreateArchiveFile(ArchivePath(), ArchiveHeaderImage, ArchiveCountersImage)) {
      case ArchiveCreate::Created:
        SaveCursor = StrikeRingHead;
        ResetIndicatorTimes();
        return true;
      case ArchiveCreate::Failed:
        WriteLog("PrepareArchive() could not create " + ArchivePath().string());
        return false;
      case ArchiveCreate::Exists:
        break;  // appeared meanwhile: load it like any existing file
    }
  }
  WriteLog("PrepareArchive() FileExists branch");
  int32_t lastBearing = -2, lastDistance = 0;
  if (!LoadStrikeData(lastBearing, lastDistance)) return false;
  IndicatorsRenderBearing(lastBearing, lastDistance);
  ResetIndicatorTimes();
  return true;
}

bool ZarvaneState::EnsureDayFile(bool resetHeaders) {
  if (resetHeaders) {
    ArchiveCountersImage = ArchiveCounters{};
    DayStatisticsFromCounters();
  }
  ArchiveHeaderImage = NewArchiveHeader();
  CountersFromDayStatistics();
  switch (CreateArchiveFile(ArchivePath(), ArchiveHeaderImage, ArchiveCountersImage)) {
    case ArchiveCreate::Created:
      return true;
    case ArchiveCreate::Failed:
      WriteLog("PrepareArchive() could not create " + ArchivePath().string());
      return false;
    case ArchiveCreate::Exists:
      break;
  }
  // The file is there already: append to it. A new day's file keeps the counts it holds.
  WriteLog("PrepareArchive() FileExists branch, appending to " + ArchiveName);
  ArchiveCounters records{};
  if (resetHeaders && ReadDayFileCounts(ArchivePath(), ArchiveCountersImage, records)) {
    RaiseCountersToRecords(ArchiveName, ArchiveCountersImage, records, "PrepareArchive()");
    DayStatisticsFromCounters();
  }
  return true;
}

bool ZarvaneState::LoadStrikeData(int32_t& lastBearing, int32_t& lastDistance) {
  WriteLog("LoadStrikeData() clearing strike data buffer!!");
  AllocStrikeBuffer(StrikeRingLastIndex);
  ArchiveByteCount = 0;
  // The ring was just emptied: nothing in it waits for the archive, so loading never saves.
  UnsavedStrikes = false;
  ArchiveReader reader;
  if (!reader.Open(ArchivePath())) return false;
  // A file cut short inside its header (a crash right after creation) gets a fresh header, never the
  // zeros read from it.
  ArchiveHeaderImage = reader.ShorterThanHeader() ? NewArchiveHeader() : reader.Header();
  ArchiveCountersImage = reader.Counters();
  int64_t rejected = 0, repaired = 0;
  ArchiveCounters records{};
  const DayCounterRule rule = CounterRule(false);
  StrikeRecord r;
  while (reader.Next(r)) {
    RecordCheck check = CheckLoadedRecord(r);
    if (check == RecordCheck::Rejected) {
      ++rejected;
      continue;
    }
    if (check == RecordCheck::Repaired) ++repaired;
    CountRecord(r, rule, records);
    r.Saved = 1;
    StrikeRing[static_cast<size_t>(StrikeRingHead)] = r;
    if (r.BearingMeasured != -1.0) {
      lastBearing = TruncToInt(r.BearingMeasured);
      lastDistance = r.DistanceCorrected;
    }
    ArchiveByteCount += 64;
    AdvanceStrikeHead();
  }
  if (rejected > 0 || repaired > 0) {
    WriteLog("LoadStrikeData() skipped " + std::to_string(rejected) + " damaged records, made " +
             std::to_string(repaired) + " unclassified");
  }
  if (reader.TrailingBytes() > 0) {
    WriteLog("LoadStrikeData() ignored a partial record of " + std::to_string(reader.TrailingBytes()) +
             " bytes at the end of " + ArchiveName);
  }
  if (reader.ReadFailed()) WriteLog("LoadStrikeData() read error in " + ArchiveName);
  RaiseCountersToRecords(ArchiveName, ArchiveCountersImage, records, "LoadStrikeData()");
  DayStatisticsFromCounters();
  // Everything loaded is already in the file: the next save starts behind it.
  SaveCursor = StrikeRingHead;
  return true;
}

bool ZarvaneState::SaveStatData() {
  SaveStatsCount = 0;
  if (ArchiveLockedByReplay) {
    WriteLog("SaveStatData() Archive locked by replay, cannot continue...");
    return false;
  }
  if (ArchiveName.empty()) return false;
  CountersFromDayStatistics();
  if (!WriteArchiveCounters(ArchivePath(), ArchiveCountersImage, &ArchiveHeaderImage)) {
    WriteLog("SaveStatData() could not write the counters of " + ArchiveName);
    ArchiveSaveFailed("the day's counters could not be written");
    return false;
  }
  return true;
}

bool ZarvaneState::IsEmptyStrikeRecord(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= StrikeRing.size()) return true;
  const StrikeRecord& r = StrikeRing[static_cast<size_t>(index)];
  return r.Tstamp == 0 && r.DistanceMeasured == 0 && r.Day == 0 && r.Year == 0;
}

bool ZarvaneState::RecordIsOfLaterDay(const StrikeRecord& r) const {
  if (r.Month < 1 || r.Month > 12 || r.Day < 1 || r.Day > 31) return false;
  return std::tie(r.Year, r.Month, r.Day) > std::make_tuple(ArchiveYear, ArchiveMonth, ArchiveDay);
}

void ZarvaneState::ShowSaveNotice(const std::string& text) {
  if (!text.empty()) std::fprintf(stderr, "ZarvaneVesk: %s\n", text.c_str());
}

void ZarvaneState::ArchiveSaveFailed(const std::string& why) {
  if (archiveFailureShown_) return;
  archiveFailureShown_ = true;
  std::string text = "The archive " + ArchivePath().string() + " could not be written (" + why +
                     "); strikes are kept in memory and saved when the disk allows";
  WriteLog(text);
  ShowSaveNotice(text);
}

void ZarvaneState::ArchiveSaveSucceeded() {
  if (!archiveFailureShown_) return;
  archiveFailureShown_ = false;
  WriteLog("Strikes are saved to " + ArchiveName + " again");
  ShowSaveNotice("");
}

void ZarvaneState::NoteRingStore() {
  // The record just stored at the head took the slot of the oldest unsaved one: that one is lost, and
  // the oldest unsaved record is now the next slot.
  if (saveCursorLapped_) {
    ++LostBeforeSave;
    CountRecord(lapVictim_, CounterRule(true), lostCounts_);
    CountRecord(lapVictim_, CounterRule(true), lostInRun_);
    SaveCursor = NextSlot(StrikeRingHead);
    saveCursorLapped_ = false;
  }
}

void ZarvaneState::NoteRingAdvance() {
  // The slot the head now points at is overwritten by the next store; unsaved, it is the oldest of a
  // whole ring of unsaved records.
  if (StrikeRingHead < 0 || static_cast<size_t>(StrikeRingHead) >= StrikeRing.size()) return;
  const StrikeRecord& next = StrikeRing[static_cast<size_t>(StrikeRingHead)];
  saveCursorLapped_ = StrikeRingHead == SaveCursor && !next.Saved && !IsEmptyStrikeRecord(StrikeRingHead);
  if (saveCursorLapped_) lapVictim_ = next;
}

bool ZarvaneState::SaveStrikes() {
  SaveStrikesCount = 0;
  if (ArchiveLockedByReplay) {
    WriteLog("SaveStrikes() Archive locked by replay, cannot continue...");
    return false;
  }
  return AppendRingRecords(false);
}

bool ZarvaneState::AppendPassStrikes() {
  if (ArchiveLockedByReplay || ShuttingDown || StrikeRing.empty()) return false;
  int32_t last = static_cast<int32_t>(StrikeRing.size()) - 1;
  // Nothing stored since the last append (the common pass): no file is touched.
  if (!saveCursorLapped_ && SaveCursor == (StrikeRingHead >= 0 && StrikeRingHead <= last ? StrikeRingHead : 0))
    return true;
  return AppendRingRecords(true);
}

bool ZarvaneState::AppendRingRecords(bool quiet) {
  auto log = [&](const std::string& text) {
    if (!quiet) WriteLog(text);
  };
  if (ArchiveName.empty()) {
    LocalTime t = clock.Now();
    SetArchiveDay(t.year, t.month, t.day);
  }
  const int32_t last = static_cast<int32_t>(StrikeRing.size()) - 1;
  const int32_t head = StrikeRingHead >= 0 && StrikeRingHead <= last ? StrikeRingHead : 0;
  int32_t index = SaveCursor >= 0 && SaveCursor <= last ? SaveCursor : StrikeRingTail;
  // SaveCursor names the oldest slot not yet handled, so the walk runs up to the head. Just before the
  // head wraps, the slot at the head holds the record stored last: it is taken too, or it would be
  // overwritten at the end of the next lap before any save could reach it.
  bool takeHeadSlot = head == last && !StrikeRing[static_cast<size_t>(head)].Saved && !IsEmptyStrikeRecord(head);
  int64_t steps = (static_cast<int64_t>(head) - index + last + 1) % (last + 1);
  // Saves failed for a whole lap: every slot from the oldest (at the head) round to the newest waits.
  if (saveCursorLapped_ && index == head) steps = last + 1;
  else if (takeHeadSlot) ++steps;
  if (LostBeforeSave > lostReported_) {
    WriteLog("SaveStrikes() " + std::to_string(LostBeforeSave - lostReported_) +
             " records were overwritten in the ring before they could be saved");
    lostReported_ = LostBeforeSave;
  }
  if (!PathIsDirectory(HOME_DIR) && !RemakeDataFolder()) {
    ArchiveSaveFailed("the data folder is gone and cannot be made again");
    return false;
  }
  if (!PathIsFile(ArchivePath())) {
    log("SaveStrikes() FileExists(" + ArchiveName + ") returned false!");
    if (!EnsureDayFile(false)) {
      ArchiveSaveFailed("the day file cannot be created");
      return false;
    }
  }
  log("SaveStrikes() HOME_DIR=" + HOME_DIR);
  log("SaveStrikes() filename=" + ArchiveName);
  log("SaveStrikes() fnpath=" + ArchivePath().string());
  ArchiveAppender file;
  if (!OpenForAppend(*this, file)) {
    WriteLog("ERROR Couldn't open " + ArchiveName);
    ArchiveSaveFailed("the day file cannot be opened");
    return false;
  }

  std::vector<uint8_t> batch;
  std::vector<int32_t> pending;  // slots written in this batch, marked saved once it is on disk
  uint32_t tstampAtBatch = LastSavedTstamp;
  uint32_t bytesAtBatch = ArchiveByteCount;
  int32_t batchStart = index;
  bool steppedBack = false;
  bool switched = false;
  // Each batch is synced unless quiet; a day switch inside the walk always syncs the finished file.
  auto commit = [&](bool sync) {
    size_t landed = 0;
    bool ok = file.Append(batch.data(), batch.size(), sync, landed);
    for (size_t k = 0; k < landed && k < pending.size(); ++k)
      StrikeRing[static_cast<size_t>(pending[k])].Saved = 1;
    if (!ok) {
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(std::min(landed, pending.size())));
      return false;
    }
    batch.clear();
    pending.clear();
    tstampAtBatch = LastSavedTstamp;
    bytesAtBatch = ArchiveByteCount;
    return true;
  };
  auto fail = [&]() {
    SaveCursor = pending.empty() ? batchStart : pending.front();
    NoteRingAdvance();
    LastSavedTstamp = tstampAtBatch;
    ArchiveByteCount = bytesAtBatch;
    WriteLog("SaveStrikes() ERROR writing " + ArchiveName + ", " + std::to_string(pending.size()) +
             " records stay unsaved");
    file.Close();
    ArchiveSaveFailed("writing failed");
    return false;
  };

  saveCursorLapped_ = false;
  while (steps > 0) {
    StrikeRecord& r = StrikeRing[static_cast<size_t>(index)];
    if (r.Saved) {
      log("SaveStrikeData() Strike already saved");
    } else if (IsEmptyStrikeRecord(index)) {
      log("SaveStrikeData() Dummy record encountered, ignoring...");
      r.Saved = 1;
    } else if (RecordIsOfLaterDay(r)) {
      // The quiet step leaves the day switch to the periodic save.
      if (quiet) break;
      char line[160];
      std::snprintf(line, sizeof line, "Close trigger:%u prevTstamp %u, %i, %hu, %hu, %hu save= %s", r.Tstamp,
                    LastSavedTstamp, r.DistanceMeasured, r.Day, r.Month, r.Year, r.Saved ? "true" : "false");
      WriteLog(line);
      if (!commit(true)) return fail();
      WriteLog("Closing " + ArchiveName);
      file.Close();
      if (!SwitchArchiveDay(r.Year, r.Month, r.Day) || !OpenForAppend(*this, file)) {
        WriteLog("ERROR Couldn't open " + ArchiveName);
        SaveCursor = index;
        ArchiveSaveFailed("the new day file cannot be opened");
        return false;
      }
      WriteLog("Opening " + ArchiveName);
      WriteLog("File-ops handled date-change");
      switched = true;
      tstampAtBatch = LastSavedTstamp;
      bytesAtBatch = ArchiveByteCount;
      batchStart = index;
      continue;  // the same record again, now into the new day's file
    } else {
      // A clock stepped back (or the autumn hour repeated) keeps today's file.
      if (r.Tstamp < LastSavedTstamp && !steppedBack) {
        steppedBack = true;
        log("SaveStrikeData() time stamp " + std::to_string(r.Tstamp) + " before " +
            std::to_string(LastSavedTstamp) + " on the same day, kept in " + ArchiveName);
      }
      if (CFG.ArchiveNoises() == '0' && r.BearingMeasured == -1.0) {
        r.Saved = 1;  // not archived by choice
      } else {
        uint8_t bytes[64];
        EncodeArchiveRecord(r, bytes);
        batch.insert(batch.end(), bytes, bytes + 64);
        pending.push_back(index);
      }
      LastSavedTstamp = r.Tstamp;
    }
    ArchiveByteCount += 64;
    index = index >= last ? 0 : index + 1;
    --steps;
  }
  if (!commit(!quiet)) return fail();
  SaveCursor = index;
  ArchiveSaveSucceeded();
  // The new day's file holds the records stored since midnight: its counters say so at once.
  if (switched) SaveStatData();
  if (quiet) return true;
  bool clip = AutoClip && file.End() > static_cast<int64_t>(ArchiveClipLimit);
  file.Close();
  if (clip) BackupArchiveFile(false);
  WriteLog("SaveStrikes() saved " + std::to_string(ArchiveByteCount) + " bytes");
  UnsavedStrikes = false;
  return true;
}

bool ZarvaneState::RemakeDataFolder() {
  if (HOME_DIR.empty() || !MakeFolderPath(HOME_DIR, homeFolderMode_)) return false;
  // The log lives in the folder too: this line is the first in the new one.
  WriteLog("SaveStrikes() the data folder " + HOME_DIR + " was gone and has been made again");
  return true;
}

void ZarvaneState::ReportUnsavedAtExit() {
  ArchiveCounters unlanded = lostInRun_;
  AddCounters(unlanded, UnsavedRingCounts(CounterRule(true), RingDays::All));
  const uint32_t strikes = unlanded.CumStrikes;
  const uint32_t noise = unlanded.CumNoises;
  if (strikes == 0 && noise == 0) return;
  std::string text = std::to_string(strikes) + " strikes";
  if (noise > 0) text += " and " + std::to_string(noise) + " noise records";
  text += " could not be saved to " + ArchivePath().string();
  WriteLog(text);
  std::fprintf(stderr, "ZarvaneVesk: %s\n", text.c_str());
}

bool ZarvaneState::BackupArchiveFile(bool force) {
  const std::filesystem::path day = ArchivePath();
  if (ArchiveName.empty() || !PathIsFile(day)) {
    WriteLog("BackupArchiveFile() no day file " + ArchiveName);
    return false;
  }
  if (!force) {
    std::error_code ec;
    auto size = std::filesystem::file_size(day, ec);
    if (ec || size <= static_cast<uintmax_t>(ArchiveClipLimit)) return true;
  }
  std::string partName;
  for (int i = 1;; ++i) {
    partName = ArchivePartName(ArchiveName, i);
    MoveResult r = DuplicateFileNoReplace(day, HomeFile(partName));
    if (r == MoveResult::Moved) break;
    if (r == MoveResult::Failed || i >= 99999) {
      WriteLog("BackupArchiveFile() could not write " + partName);
      return false;
    }
  }
  // The part is whole; only now is the day file replaced, in one step, by a fresh one.
  ArchiveHeaderImage = NewArchiveHeader();
  CountersFromDayStatistics();
  uint8_t prefix[kArchiveRecordsOffset];
  EncodeArchiveHeader(ArchiveHeaderImage, prefix);
  EncodeArchiveCounters(ArchiveCountersImage, prefix + kArchiveHeaderSize);
  if (!WriteFileAtomically(day, prefix, sizeof prefix)) {
    // Keep the records in the day file only, or the next clip would write them twice.
    RemoveFile(HomeFile(partName));
    WriteLog("BackupArchiveFile() could not start a new " + ArchiveName + ", nothing clipped");
    return false;
  }
  WriteLog("BackupArchiveFile() " + ArchiveName + " clipped to " + partName);
  return true;
}

bool ZarvaneState::SwitchArchiveDay(int year, int month, int day) {
  const std::string finished = ArchiveName;
  // A strike counts in the day of its record. The events counted what was stored after midnight into the
  // day still in use; those records wait in the ring for the new file, and their counts go with them.
  const ArchiveCounters carried = UnsavedRingCounts(CounterRule(false), RingDays::LaterDays);
  if (!SaveStatData()) WriteLog("Day change: counters of " + finished + " not written");
  PeakStrikeRate = 0;
  ArchiveByteCount = 0;
  SetArchiveDay(year, month, day);
  LastSavedTstamp = 0;
  bool ok = EnsureDayFile(true);
  ArchiveCounters today = DayStatistics();
  AddCounters(today, carried);
  SetDayStatistics(today);
  // As any start of a day file: the lamps' times of the old day and the night factor start afresh.
  ResetIndicatorTimes();
  // Moving the file onto itself is no failure: StoreArchive says so in its own line.
  if (CFG.StoreAfterCompletion() == '1' && !StoreArchive(finished) && !StoreFolderIsHome())
    WriteLog("StoreArchive failed storing archive");
  return ok;
}

void ZarvaneState::FinishEarlierDayFile() {
  std::string newest;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(HOME_DIR, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "YYYYMMDD.zrv" only: clipped parts and other files stay as they are.
    if (name.size() != 12 || name.compare(8, 4, ".zrv") != 0 ||
        name.find_first_not_of("0123456789") != 8 || name >= ArchiveName || name <= newest ||
        !PathIsFile(it->path()))
      continue;
    newest = name;
  }
  if (newest.empty() || ArchiveName.size() != 12) return;
  ArchiveCounters counters{}, records{};
  if (ReadDayFileCounts(HomeFile(newest), counters, records) &&
      RaiseCountersToRecords(newest, counters, records, "PrepareArchive()") &&
      !WriteArchiveCounters(HomeFile(newest), counters, nullptr))
    WriteLog("PrepareArchive() could not write the counters of " + newest);
  // The midnight switch moves it; a store folder that is the home folder leaves it where it is, unsaid.
  if (CFG.StoreAfterCompletion() == '1' && !StoreFolderIsHome() && !StoreArchive(newest))
    WriteLog("StoreArchive failed storing archive");
}

bool ZarvaneState::HandleDayChange() {
  if (ArchiveName.empty()) return false;
  const LocalTime t = clock.Now();
  // Asked on every pass: a day whose file name was found to be the archive's is not named again.
  const std::array<int, 3> today{t.year, t.month, t.day};
  if (today == dayMatched_.date && ArchiveName == dayMatched_.name) return false;
  if (EqualNoCase(ArchiveFileName(), ArchiveName)) {
    dayMatched_ = DayMatch{today, ArchiveName};
    return false;
  }
  // The replay may be copying the finished file: switch and move it on a later pass.
  if (ArchiveLockedByReplay) return false;
  // Only forward: a clock set back to yesterday keeps today's file.
  if (std::make_tuple(t.year, t.month, t.day) <= std::make_tuple(ArchiveYear, ArchiveMonth, ArchiveDay)) return false;
  // The finished day's records go into its own file first; a save that fails keeps the switch for later.
  if (UnsavedStrikes && !SaveStrikes()) return false;
  if (std::make_tuple(t.year, t.month, t.day) > std::make_tuple(ArchiveYear, ArchiveMonth, ArchiveDay)) {
    SwitchArchiveDay(t.year, t.month, t.day);
  }
  PeakStrikeRate = 0;
  LastSavedTstamp = TimeOfDay(false);
  WriteLog("File-ops DayChange triggered");
  return true;
}

std::filesystem::path ZarvaneState::StoreFolderPath() const {
  const std::filesystem::path folder = FieldText(CFG.StoreFolder);
  if (folder.empty() || folder.is_absolute()) return folder;
  return std::filesystem::path(HOME_DIR) / folder;
}

bool ZarvaneState::StoreFolderIsHome() const {
  const std::filesystem::path folder = StoreFolderPath();
  // One folder when the file system says so (links, ".", a trailing slash); names that differ only in
  // letter case are two folders here, and the same one only where the file system folds case itself.
  return !folder.empty() && SameDirectory(folder, HOME_DIR);
}

bool ZarvaneState::StoreArchive(const std::string& fileName) {
  const std::string folder = StoreFolderPath().string();
  if (StoreFolderIsHome()) {
    WriteLog("StoreArchive source and target are identical");
    return false;
  }
  if (folder.empty() || (!PathIsDirectory(folder) && !MakeDirectory(folder))) {
    WriteLog("StoreArchive failed to create directory");
    return false;
  }
  const std::filesystem::path source = HomeFile(fileName);
  const std::filesystem::path destination = std::filesystem::path(folder) / fileName;
  WriteLog("StoreArchive - source:" + source.string());
  WriteLog("StoreArchive - destination:" + destination.string());
  MoveResult r = MoveFileNoReplace(source, destination);
  if (r != MoveResult::Moved) {
    WriteLog("StoreArchive failed to move file");
    if (r == MoveResult::TargetExists) WriteLog("StoreArchive " + destination.string() + " exists already, kept both");
    return false;
  }
  return true;
}
