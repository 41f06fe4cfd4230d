/*
 * Forwards the waveform steps of ZarvaneState to the free analysis functions, each handed the
 * capture in Waveform and the record in Analysis. Settings are gathered anew for every call that
 * needs them, so a change to CFG or to the registry flags applies from the next step on.
 */
#include "core/waveform_analysis.h"
#include "core/waveform_classification.h"
#include "core/zarvane_state.h"

WaveformSettings ZarvaneState::CurrentWaveformSettings() const {
  WaveformSettings s;
  s.DetectorType = CFG.DetectorType;
  s.NoiseSensitivity = CFG.NoiseSensitivity;
  s.PhaseErrorCheck = PhaseErrorCheck;
  s.DiscardArtificialNoise = DiscardArtificialNoise;
  return s;
}

void ZarvaneState::SmoothCapture() { ::SmoothCapture(Waveform); }

void ZarvaneState::FindCapturePeaks() { ::FindCapturePeaks(Waveform, Analysis); }

bool ZarvaneState::CheckPolarity() { return ::CheckPolarity(Waveform, Analysis, CurrentWaveformSettings()); }

bool ZarvaneState::AnalyseWaveform() { return ::AnalyseWaveform(Waveform, Analysis, CurrentWaveformSettings()); }

void ZarvaneState::RemoveBaseline() { ::RemoveBaseline(Waveform, Analysis); }

void ZarvaneState::NormaliseCapture(double divisor) { ::NormaliseCapture(Waveform, Analysis, divisor); }

bool ZarvaneState::ClassifyWaveform() { return ::ClassifyWaveform(Waveform, Analysis, CurrentWaveformSettings()); }

CaptureOutcome ZarvaneState::AnalyseCapture(bool smooth) {
  return ::AnalyseCapture(Waveform, Analysis, CurrentWaveformSettings(), smooth);
}

// Start-up clears what the analysis and location steps keep between captures.
void ZarvaneState::ResetAnalysisCounters() { Analysis = WaveformAnalysis{}; }
