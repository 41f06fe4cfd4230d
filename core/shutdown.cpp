// The end of the program: FormClose stops acquisition; FormDestroy stops every worker, saves, then frees.
// Each save is guarded on its own so that one failure never costs the others, and every thread is
// stopped before anything it could touch is freed.
#include <cstdio>
#include <sstream>

#include "core/zarvane_state.h"
#include "core/sun_calc.h"
#include "platform/bounded_thread.h"

void ZarvaneState::FormClose() {
  WriteLog("OnClose event detected");
  DoWindowStep(WindowStep::HideMainWindow);
  // ConnectReceiver toggles: with the serial detector in contact this disconnects it
  if (CFG.DetectorType == 2 && SerialContact && ReceiverEnabled && ReceiverPresent) ConnectReceiver();
  ReceiverEnabled = false;
  ShuttingDown = true;
  WriteLog("Passed OnClose");
}

void ZarvaneState::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // 1.
  WriteLog("Destroy event detected");
  ShuttingDown = true;
  // 2.
  DoWindowStep(WindowStep::ClearCanvasLock);
  try {
    // 3. no later pass may run; a queued one finds no thread and returns
    try {
      if (SubExecThread) SubExecThread->Terminate();
      SubExecThread.reset();
    } catch (...) {
      WriteLog("Couldn't suspend or terminate subExec thread");
    }
    // 4.
    ReleaseMainTimer();
    // The beep and alarm threads end before the speaker is silenced and the sounds are freed.
    try {
      StopSoundThreads();
    } catch (...) {
      WriteLog("Exception in StopSoundThreads");
    }
    // 5.
    SpeakerOff();
    WriteLog("Hardware speaker disabled");
    // 6.-8. each save on its own: a failed or throwing save never skips the next one. The records go
    // first, then the counters, so a kill between the two never leaves counts of unwritten records.
    try {
      if (UnsavedStrikes) SaveStrikes();
    } catch (...) {
      WriteLog("Exception in SaveStrikes");
    }
    try {
      SaveStatData();
      ReportUnsavedAtExit();
    } catch (...) {
      WriteLog("Exception in SaveStatData");
    }
    try {
      SaveConfigFile();
    } catch (...) {
      WriteLog("Exception in SaveConfigFile");
    }
    WriteLog("Save on exit complete");
    // 9.
    DoWindowStep(WindowStep::FreeImages);
    WriteLog("All in-memory images destroyed");
    // 10.
    if (VectorMapLoaded) {
      FreeVectorMap();
      WriteLog("Vector object released");
    }
    // 11.
    DeleteTracker();
    ReleaseReports();
    FreeCaptureBuffer();
    SunCalculator.reset();
    WriteLog("SunCalc class released");
    WriteLog("Storm objects released");
    // 12. the rate counters live inside this object
    WriteLog("Counters deallocated");
    // 13.
    FreeWavSounds();
    WriteLog("In memory sounds deallocated");
    // 14. the paint loop's end writes the graph data file; its thread is joined with a time limit
    try {
      StopSRGPaintLoop();
      // A thread that did not end keeps its handle: WorkerThreadsLeftRunning() tells the entry.
      if (SrgThreadHandle && SrgThreadHandle->JoinFor(kThreadJoinMs)) SrgThreadHandle.reset();
      WriteLog("SRG-memory released");
    } catch (...) {
      WriteLog("Failed SRG-memory release");
    }
    // 15.
    // 15. the records go; the two-slot empty ring stays so that a late reader never indexes nothing
    StrikeRingUsed = 0;
    AllocStrikeBuffer(kMinStrikeRingLastIndex);
    StrikeRing.shrink_to_fit();
    StrikeCorrelated.shrink_to_fit();
    WriteLog("Internal buffer released");
    // 16.-17. a library is freed only after its device is closed (inside the free routines)
    if (PciDriverModule) {
      FreePCILib();
      WriteLog("PCI released");
    }
    if (UsbDriverModule) {
      FreeKX60Lib();
      WriteLog("KX-60 released");
    }
    // 18.
    if (ComPortOpen) {
      CloseRS232();
      WriteLog("RS232 port t/o reset and closed");
    }
    // 19.
    if (MinSysTray) TrayIcon_Delete();
  } catch (...) {
    // 20.
    WriteLog("Unknown exception caught on termination");
  }
  // 21.
  try {
    DoWindowStep(WindowStep::UnhookRestoreHook);
  } catch (...) {
    WriteLog("UnhookMainWindow exception");
  }
  // 22.
  WriteLog("Shutdown routine complete, terminating.");
}
