/*
 * Looks up each driver entry point by its exported name in an already loaded library and stores it
 * in a table of function pointers, then reports which entry was not found. Every lookup runs
 * before any check, so a missing name leaves a null slot without stopping the lookups after it.
 * The result is a 1-based position in a fixed check order, with 0 meaning every entry was found.
 * Callers must test it before calling any pointer in the table.
 */
#include "core/detector_drivers.h"


namespace {

template <typename Fn>
void Bind(const DynamicLibrary& library, const char* name, Fn& fn) {
  // The address is cast straight to the slot's pointer type, and nothing checks the signature.
  // Only the null checks in the binders ever look at the result.
  fn = reinterpret_cast<Fn>(library.GetProcAddress(name));
}

}  // namespace

int BindUsbDriverEntries(const DynamicLibrary& library, UsbDriverEntryTable& e) {
  Bind(library, "?KX60_Open@@YAHXZ", e.Open);
  Bind(library, "?KX60_SetTriggerLevel@@YAHE@Z", e.SetTriggerLevel);
  Bind(library, "?KX60_KeepAlive@@YAHXZ", e.KeepAlive);
  Bind(library, "?KX60_ForceTrigger@@YAHXZ", e.ForceTrigger);
  Bind(library, "?KX60_RawDataOn@@YAHXZ", e.RawDataOn);
  Bind(library, "?KX60_RawDataOff@@YAHXZ", e.RawDataOff);
  Bind(library, "?KX60_MessageReady@@YA_NXZ", e.MessageReady);
  Bind(library, "?KX60_CaptureReady@@YA_NXZ", e.CaptureReady);
  Bind(library, "?KX60_GetMessageData@@YAXPAUKX60_MessageDataType@@@Z", e.GetMessageData);
  Bind(library, "?KX60_GetCaptureData@@YAXPAUKX60_CaptureDataType@@@Z", e.GetCaptureData);
  Bind(library, "?KX60_Command@@YAHPAD@Z", e.Command);
  Bind(library, "?KX60_Close@@YAHXZ", e.Close);
  // Positions follow the binding order. A table missing only KeepAlive returns 3, and one missing
  // both Open and Close returns 1.
  const bool present[] = {e.Open != nullptr,           e.SetTriggerLevel != nullptr, e.KeepAlive != nullptr,
                          e.ForceTrigger != nullptr,   e.RawDataOn != nullptr,       e.RawDataOff != nullptr,
                          e.MessageReady != nullptr,   e.CaptureReady != nullptr,    e.GetMessageData != nullptr,
                          e.GetCaptureData != nullptr, e.Command != nullptr,         e.Close != nullptr};
  for (int i = 0; i < 12; ++i)
    if (!present[i]) return i + 1;
  return 0;
}

int BindPciDriverEntries(const DynamicLibrary& library, bool newDriver, PciDriverEntryTable& e) {
  // Reset first, because the two columns fill different slots. Without it, a table bound earlier
  // to the other library would keep its pointers, such as Restart or SetSquelch from the newer
  // column after an older bind.
  e = PciDriverEntryTable{};
  Bind(library, "?Brivex_ClosePciCard@@YAXXZ", e.Close);
  if (newDriver) {
    Bind(library, "?Brivex_ForceTrigger@@YAXXZ", e.ForceTrigger);
    Bind(library, "?Brivex_OpenPciCard@@YAHXZ", e.Open);
    Bind(library, "?Brivex_GetBoardData@@YAXPAUBrivex_BoardData@@@Z", e.GetData);
    Bind(library, "?Brivex_RestartBoard@@YAXXZ", e.Restart);
    Bind(library, "?Brivex_StrikeReady@@YA_NXZ", e.StrikeReady);
    Bind(library, "?Brivex_SetSquelch@@YAXD@Z", e.SetSquelch);
  } else {
    Bind(library, "?Brivex_Force_Trigger@@YAXXZ", e.ForceTrigger);
    Bind(library, "?Brivex_OpenPciCard@@YAHXZ", e.Open);
    Bind(library, "?Brivex_ReadCapture@@YAXPAUCapture_Data@@@Z", e.GetData);
    Bind(library, "?Brivex_Restart_Board@@YAXE@Z", e.RestartWithSquelch);
    Bind(library, "?Brivex_StrikeReady@@YA_NXZ", e.StrikeReady);
  }
  // Tested in code order; code 7 only exists for the newer library.
  const bool restart = newDriver ? e.Restart != nullptr : e.RestartWithSquelch != nullptr;
  // Check order: Open 1, Close 2, GetData 3, the column's restart slot 4, StrikeReady 5,
  // ForceTrigger 6, SetSquelch 7. For the older library the last entry is always true, so it
  // returns at most 6.
  const bool present[] = {e.Open != nullptr,        e.Close != nullptr,        e.GetData != nullptr, restart,
                          e.StrikeReady != nullptr, e.ForceTrigger != nullptr, !newDriver || e.SetSquelch != nullptr};
  for (int i = 0; i < 7; ++i)
    if (!present[i]) return i + 1;
  return 0;
}
