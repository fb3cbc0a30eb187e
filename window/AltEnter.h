#pragma once

#include "foundation/LumivexApi.h"

struct tagMSG;

// Alt+Enter switches full screen whichever of the game's windows has the
// keyboard, on whichever thread: a message loop hands each message here
// first, and the key goes to its window's top-level window as the keyboard's
// menu command for Enter (SC_KEYMENU, VK_RETURN). True when the message was
// that key and is taken.
LUMIVEX_API bool forwardAltEnter(const tagMSG& message);
