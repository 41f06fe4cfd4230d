#pragma once
#include "core/waveform.h"

// The first stage of a capture's analysis: smoothing, the peak search, the E-field polarity test, quiet
// level removal and scaling. Plain functions over the two records, so the acquisition, the simulator and
// the tests share them; ZarvaneState wraps them under the same names.

// 4-tap running sum over both channels (8-bit captures only; USB captures arrive at full scale).
void SmoothCapture(WaveformBuffers& buffers);

// Peak positions and peak-to-peak swings; both channels end on the dominant channel's two positions.
void FindCapturePeaks(const WaveformBuffers& buffers, WaveformAnalysis& analysis);

// E-field and separation tests, polarity and signs; then AnalyseWaveform for a capture that passed.
// Returns AnalysisValid.
bool CheckPolarity(WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings);

// RemoveBaseline, NormaliseCapture(MaxAbsSample), then the classification's verdict.
bool AnalyseWaveform(WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings);

// Removes the quiet level from both channels and raises MaxAbsSample.
void RemoveBaseline(WaveformBuffers& buffers, WaveformAnalysis& analysis);

// Scales samples 0..510 of both channels so that a magnitude equal to divisor becomes NormalisationTarget.
void NormaliseCapture(WaveformBuffers& buffers, WaveformAnalysis& analysis, double divisor);

// One capture already copied into the buffers, through every step: what the acquisition does with it.
CaptureOutcome AnalyseCapture(WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings,
                              bool smooth);
