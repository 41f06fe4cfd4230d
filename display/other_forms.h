#pragma once
#include <memory>

#include "display/form_set.h"  // declares every form class named here

// The other twelve forms, in their order; the first form (the main window) already exists. Owned here,
// named in the form set for the forms that reach each other.
struct OtherForms {
  OtherForms();
  ~OtherForms();
  OtherForms(OtherForms&&) noexcept;
  OtherForms& operator=(OtherForms&&) noexcept;

  std::unique_ptr<TfrmTRACRep> trac;
  std::unique_ptr<TfrmRCM> rcm;
  std::unique_ptr<TfrmKernelInfo> kernelInfo;
  std::unique_ptr<TfrmRPL> rpl;
  std::unique_ptr<TfrmReplaySetup> replaySetup;
  std::unique_ptr<TfrmGraph> graph;
  std::unique_ptr<TfrmAbout> about;
  std::unique_ptr<TfrmMaps> maps;
  std::unique_ptr<TfrmVConfig> vconfig;
  std::unique_ptr<TfrmStartDelay> startDelay;
  std::unique_ptr<TfrmUpgrade> upgrade;
  std::unique_ptr<TfrmConfig> config;

  void Create(FormSet& set, TForm1& form1);
};
