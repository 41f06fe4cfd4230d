// The exported functions of Brivex_DLL. The program binds them by name at run time.
#include "drivers/pci/brivex_library.h"

#define BRIVEX_EXPORT extern "C" __attribute__((visibility("default")))

BRIVEX_EXPORT int Brivex_OpenPciCard() { return BrivexLibrary::Instance().Open(); }

BRIVEX_EXPORT void Brivex_ClosePciCard() { BrivexLibrary::Instance().Close(); }

BRIVEX_EXPORT bool Brivex_StrikeReady() { return BrivexLibrary::Instance().StrikeReady(); }

BRIVEX_EXPORT void Brivex_GetBoardData(Brivex_BoardData* data) { BrivexLibrary::Instance().GetBoardData(data); }

BRIVEX_EXPORT void Brivex_RestartBoard() { BrivexLibrary::Instance().RestartBoard(); }

BRIVEX_EXPORT void Brivex_SetSquelch(char squelch) { BrivexLibrary::Instance().SetSquelch(squelch); }

BRIVEX_EXPORT void Brivex_ForceTrigger() { BrivexLibrary::Instance().ForceTrigger(); }

BRIVEX_EXPORT void Brivex_SetLdnDetectorAddress(char* host, int port) {
  BrivexLibrary::Instance().SetLdnDetectorAddress(host, port);
}

BRIVEX_EXPORT bool Brivex_SpeakerOpen() { return BrivexLibrary::Instance().SpeakerOpen(); }

BRIVEX_EXPORT void Brivex_SpeakerToneOn(unsigned long hz) { BrivexLibrary::Instance().SpeakerToneOn(hz); }

BRIVEX_EXPORT void Brivex_SpeakerToneOff() { BrivexLibrary::Instance().SpeakerToneOff(); }

// Linux additions, bound only when present: the program's "PciSimulatedBoard" setting, the sysfs
// root searched for the card, and the receiver of the library's reports.
BRIVEX_EXPORT void Brivex_SetSimulatedBoard(int on) { BrivexLibrary::Instance().SetSimulatedBoard(on != 0); }

BRIVEX_EXPORT void Brivex_SetSysfsRoot(const char* root) { BrivexLibrary::Instance().SetSysfsRoot(root); }

BRIVEX_EXPORT void Brivex_SetReportCallback(Brivex_ReportFn fn, void* context) {
  BrivexLibrary::Instance().SetReportCallback(fn, context);
}
