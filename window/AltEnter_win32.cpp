#include "window/AltEnter.h"

#include <windows.h>

bool forwardAltEnter(const MSG& message)
{
    // Bit 29 of a system key's lParam: Alt is down. Bit 30: the key was
    // already down, a repeat, which must not switch back and forth.
    if (message.message != WM_SYSKEYDOWN || message.wParam != VK_RETURN || !(message.lParam & (1 << 29))
        || (message.lParam & (1 << 30)) || !message.hwnd)
        return false;
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (!top)
        return false;
    PostMessageW(top, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
    // The default handling still sees the key (not translated, so no
    // character follows): otherwise releasing Alt would look like Alt
    // pressed alone and open the menu.
    DefWindowProcW(message.hwnd, message.message, message.wParam, message.lParam);
    return true;
}
