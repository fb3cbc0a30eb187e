#pragma once

#include <windows.h>

#include <mmsystem.h>

#include "foundation/LumivexApi.h"

// The MCI call FCCd makes. Tests put in a drive of their own; null puts the
// system's back.
struct MciCalls {
    decltype(&mciSendCommandA) sendCommand;
};

LUMIVEX_API void setMciCalls(const MciCalls* calls);
