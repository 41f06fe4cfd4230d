#pragma once
#include <cstdint>

#include "drivers/usb/kx60_records.h"

// Decodes the GPS time-stamp trailer of one capture (kKx60TrailerBytes bytes). Pure: checks both
// checksums and decodes every field whatever their outcome.
KX60_tTIMESTAMPINFO DecodeKx60TimeStamp(const uint8_t* trailer);
