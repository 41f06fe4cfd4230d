#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "drivers/pci/brivex_board.h"
#include "drivers/pci/brivex_network.h"
#include "drivers/pci/brivex_records.h"
#include "drivers/pci/brivex_report.h"
#include "drivers/pci/brivex_speaker.h"

// Everything one loaded Brivex_DLL holds: the mode chosen at open (network source first, else the
// board), the stored squelch, and the speaker. The exports are thin calls into one instance.
class BrivexLibrary {
 public:
  enum class Mode { Closed, Board, Network };

  BrivexLibrary();
  ~BrivexLibrary();

  static BrivexLibrary& Instance();

  int Open();
  void Close();
  bool StrikeReady();
  void GetBoardData(Brivex_BoardData* out);
  void RestartBoard();
  void SetSquelch(char squelch);
  void ForceTrigger();
  void SetLdnDetectorAddress(const char* host, int port);

  bool SpeakerOpen();
  void SpeakerToneOn(unsigned long hz);
  void SpeakerToneOff();

  // Linux additions: the simulated board in place of the card, the sysfs root searched for the card,
  // and where reports go.
  void SetSimulatedBoard(bool on);
  void SetSysfsRoot(const char* root);
  void SetReportCallback(Brivex_ReportFn fn, void* context);

  Mode CurrentMode();
  BrivexNetwork& Network() { return network_; }

 private:
  // A board-mode call without an open board: reported, never shown as a box.
  void ReportIllegalCall();

  std::mutex mutex_;
  BrivexReporter reporter_;
  BrivexNetwork network_;
  std::unique_ptr<BrivexBoard> board_;
  Mode mode_ = Mode::Closed;
  char squelch_ = 0;
  bool simulated_ = false;
  std::filesystem::path sysfsRoot_ = "/sys";
  BrivexSpeaker speaker_;
};
