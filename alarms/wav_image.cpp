/*
 * Screens a WAV byte image. Null, empty and oversized input are refused before any parsing;
 * otherwise ReadWavLayout gives the verdict. WavImageVerdictText turns each verdict into the
 * reason that LoadWavFile logs.
 */
#include "alarms/wav_image.h"

WavImageVerdict CheckWavImage(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return WavImageVerdict::Empty;
  if (size > kMaxWavBytes) return WavImageVerdict::TooLarge;
  WavSoundSpan sound;
  return ReadWavLayout(data, size, sound);
}

const char* WavImageVerdictText(WavImageVerdict v) {
  switch (v) {
    case WavImageVerdict::Good: return "good";
    case WavImageVerdict::Empty: return "empty";
    case WavImageVerdict::TooLarge: return "larger than 16 MB";
    case WavImageVerdict::NotRiffWave: return "no RIFF/WAVE header";
    case WavImageVerdict::NoFormat: return "no format chunk";
    case WavImageVerdict::BadFormat: return "bad format chunk";
    case WavImageVerdict::NoData: return "no sound data";
    case WavImageVerdict::Truncated: return "truncated";
  }
  // Reached only for a value outside the listed cases.
  return "";
}
