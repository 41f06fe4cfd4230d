#pragma once

class TForm1;
class TfrmTRACRep;
class TfrmRCM;
class TfrmKernelInfo;
class TfrmRPL;
class TfrmReplaySetup;
class TfrmGraph;
class TfrmAbout;
class TfrmMaps;
class TfrmVConfig;
class TfrmStartDelay;
class TfrmUpgrade;
class TfrmConfig;
class TfrmSplash;

// The program's forms, in the order the entry creates them. The main window reaches the others through
// this set (a form not created yet is null).
struct FormSet {
  TForm1* Form1 = nullptr;
  TfrmTRACRep* frmTRACRep = nullptr;
  TfrmRCM* frmRCM = nullptr;
  TfrmKernelInfo* frmKernelInfo = nullptr;
  TfrmRPL* frmRPL = nullptr;
  TfrmReplaySetup* frmReplaySetup = nullptr;
  TfrmGraph* frmGraph = nullptr;
  TfrmAbout* frmAbout = nullptr;
  TfrmMaps* frmMaps = nullptr;
  TfrmVConfig* frmVConfig = nullptr;
  TfrmStartDelay* frmStartDelay = nullptr;
  TfrmUpgrade* frmUpgrade = nullptr;
  TfrmConfig* frmConfig = nullptr;
  TfrmSplash* frmSplash = nullptr;
};
