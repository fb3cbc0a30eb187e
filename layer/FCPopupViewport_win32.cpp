/*
 * Implements the popup window. The constructor stores the position, size, show command and caption
 * choice, which the FCWindow overrides return when the window is made. create then builds an
 * FCViewport that fills the client area. The system-command, activate-app and frame-activation
 * handlers adjust their messages before passing them on to FCWindow.
 */
#include "layer/FCPopupViewport.h"

#include <windows.h>

#include "layer/FCViewport.h"

namespace {

HWND hwndOf(FCWindowHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

} // namespace

FCPopupViewport::FCPopupViewport(FCWindowHandle parentWindow, const char* popupName, int32_t x, int32_t y,
    int32_t popupWidth, int32_t popupHeight, int32_t command, int32_t withCaption)
    : FCWindow(parentWindow)
    , client(nullptr)
    , caption(withCaption)
    , storedShowCommand(command)
    , noClose(0)
    , alwaysActive(0)
    , ownerThread(0)
    , left(x)
    , top(y)
    , width(popupWidth)
    , height(popupHeight)
{
    // A null name leaves the base window's name as it is.
    if (popupName)
        name = popupName;
}

FCPopupViewport::~FCPopupViewport()
{
    delete client;
    client = nullptr;
}

FCPopupViewport24::~FCPopupViewport24() = default;

int32_t FCPopupViewport::kind() const
{
    return kKind;
}

int32_t FCPopupViewport::create()
{
    // When the window cannot be made, no client viewport is created.
    if (!FCWindow::create())
        return 0;
    RECT area {};
    GetClientRect(hwndOf(handle), &area);
    // A repeated create replaces any earlier client viewport.
    delete client;
    // The client takes the client area's size, which is smaller than width by height when a
    // caption is shown.
    client = new FCViewport(handle, 0, 0, area.right - area.left, area.bottom - area.top);
    client->name = name;
    client->name.append("Client");
    client->createAndShow(SW_SHOW);
    return 1;
}

uint32_t FCPopupViewport::classStyle()
{
    return CS_VREDRAW | CS_HREDRAW;
}

HBRUSH__* FCPopupViewport::classBrush()
{
    return nullptr;
}

const char* FCPopupViewport::className()
{
    return "FCPopupViewport";
}

const char* FCPopupViewport::windowTitle()
{
    return "FCPopupViewport";
}

uint32_t FCPopupViewport::style()
{
    return caption ? (WS_POPUP | WS_CAPTION) : WS_POPUP;
}

int32_t FCPopupViewport::initialX()
{
    return left;
}

int32_t FCPopupViewport::initialY()
{
    return top;
}

int32_t FCPopupViewport::initialWidth()
{
    return width;
}

int32_t FCPopupViewport::initialHeight()
{
    return height;
}

int32_t FCPopupViewport::showCommand()
{
    return storedShowCommand;
}

FCLResult FCPopupViewport::onSysCommand(FCWParam wParam, FCLParam lParam)
{
    // The low four bits of a system command are masked off before it is compared with SC_CLOSE.
    if (noClose && (wParam & 0xFFF0) == SC_CLOSE)
        return 0;
    return FCWindow::onSysCommand(wParam, lParam);
}

FCLResult FCPopupViewport::onActivateApp(FCWParam wParam, FCLParam lParam)
{
    const DWORD otherThread = static_cast<DWORD>(lParam);
    // lParam carries the thread being activated or deactivated; the owner is told only when that
    // thread is another one, with wParam reduced to 0 or 1.
    if (ownerThread && otherThread != GetCurrentThreadId())
        PostThreadMessageA(ownerThread, kMessageActivateApp, wParam ? 1 : 0, lParam);
    return FCWindow::onActivateApp(wParam, lParam);
}

FCLResult FCPopupViewport::onNcActivate(FCWParam wParam, FCLParam lParam)
{
    // Passing TRUE keeps the frame drawn as active whatever the real state is.
    return FCWindow::onNcActivate(alwaysActive ? TRUE : wParam, lParam);
}
