#pragma once
#include <cstddef>
#include <cstdint>

// One capture of the Helvarix board as Brivex_GetBoardData hands it over (4608 bytes, little-endian).
struct Brivex_BoardData {
  uint8_t EField[512];    // E-field flag per sample, 0 or 1
  int32_t Channel1[512];  // samples 0..255
  int32_t Channel2[512];  // samples 0..255
};
static_assert(sizeof(Brivex_BoardData) == 4608);
static_assert(offsetof(Brivex_BoardData, EField) == 0);
static_assert(offsetof(Brivex_BoardData, Channel1) == 512);
static_assert(offsetof(Brivex_BoardData, Channel2) == 2560);

// The library's reports (a board call without an open board, a short network block) reach the program
// through this callback, on whichever thread raised them. It must return at once: queue the text for
// the GUI thread rather than show a box from inside it. Registered with Brivex_SetReportCallback.
using Brivex_ReportFn = void (*)(const char* caption, const char* text, void* context);
