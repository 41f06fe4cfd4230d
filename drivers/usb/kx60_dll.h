#pragma once
#include "drivers/usb/kx60_records.h"

// The exports of KX60_DLL.so. The main program binds them with dlsym by these plain names; the
// declarations here give it the exact signatures.

#define KX60_EXPORT extern "C" __attribute__((visibility("default")))

KX60_EXPORT int KX60_Open();
KX60_EXPORT int KX60_Close();
KX60_EXPORT int KX60_SetTriggerLevel(unsigned char level);
KX60_EXPORT int KX60_ForceTrigger();
KX60_EXPORT int KX60_KeepAlive();
KX60_EXPORT int KX60_RawDataOn();
KX60_EXPORT int KX60_RawDataOff();
KX60_EXPORT int KX60_Command(char* text);
KX60_EXPORT bool KX60_MessageReady();
KX60_EXPORT void KX60_GetMessageData(KX60_MessageDataType* message);
KX60_EXPORT bool KX60_CaptureReady();
KX60_EXPORT void KX60_GetCaptureData(KX60_CaptureDataType* capture);
KX60_EXPORT KX60_tTIMESTAMPINFO KX60_ExtractGZ48Data(KX60_CaptureDataType* capture);
