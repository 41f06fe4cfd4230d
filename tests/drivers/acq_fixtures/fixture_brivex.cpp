// Stand-ins of the two PCI libraries with the plain export names: the newer one by default, the older
// outside one with FIXTURE_OLD. One build per left-out entry (the codes of the binding table).
#include "tests/drivers/acq_fixtures/fixture_state.h"

#if FIXTURE_HAS(1)
FIXTURE_EXPORT int Brivex_OpenPciCard() { return fixture::Open(); }
#endif
#if FIXTURE_HAS(2)
FIXTURE_EXPORT void Brivex_ClosePciCard() { fixture::Close(); }
#endif
#if FIXTURE_HAS(5)
FIXTURE_EXPORT bool Brivex_StrikeReady() { return fixture::Ready(); }
#endif

#ifndef FIXTURE_OLD
#if FIXTURE_HAS(3)
FIXTURE_EXPORT void Brivex_GetBoardData(void* data) { fixture::Take(data, 4608); }
#endif
#if FIXTURE_HAS(4)
FIXTURE_EXPORT void Brivex_RestartBoard() { fixture::Log("Restart"); }
#endif
#if FIXTURE_HAS(6)
FIXTURE_EXPORT void Brivex_ForceTrigger() { fixture::Log("ForceTrigger"); }
#endif
#if FIXTURE_HAS(7)
FIXTURE_EXPORT void Brivex_SetSquelch(char squelch) { fixture::Log("SetSquelch " + std::to_string(squelch)); }
#endif
#else
#if FIXTURE_HAS(3)
FIXTURE_EXPORT void Brivex_ReadCapture(void* data) { fixture::Take(data, 8192); }
#endif
#if FIXTURE_HAS(4)
FIXTURE_EXPORT void Brivex_Restart_Board(unsigned char squelch) {
  fixture::Log("Restart_Board " + std::to_string(squelch));
}
#endif
#if FIXTURE_HAS(6)
FIXTURE_EXPORT void Brivex_Force_Trigger() { fixture::Log("Force_Trigger"); }
#endif
#endif
