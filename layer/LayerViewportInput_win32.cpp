#include <windows.h>

#include <mmsystem.h>

#include "layer/FCLayerViewport.h"
#include "layer/FCPopupViewport.h"
#include "window/FCDropFiles.h"

// The layer viewport's mouse input: the handlers fill the input queue on the
// window thread, the scenario thread takes records out through 0x04CA. None
// of this takes the viewport lock: the scenario thread may hold it while it
// waits for this thread to repaint.

namespace {

HWND hwndOf(FCWindowHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

constexpr uint32_t kMessageCapture = 0x04C8;
constexpr uint32_t kMessageReleaseCapture = 0x04C9;
constexpr uint32_t kMessageTakeInput = 0x04CA;
constexpr uint32_t kMessageClearInput = 0x04CB;
constexpr uint32_t kMessageOpenDragPopup = 0x04CE;
// The drag exchange with the window under the pointer: asked with 0x1000, a
// window that takes drops answers 0x1001 and is then told the source.
constexpr uint32_t kMessageDrag = 0x8021;
constexpr FCWParam kDragAsk = 0x1000;
constexpr FCWParam kDragTaken = 0x1001;
// A window that does not answer the drag question in this time (hung, or in
// another process) is taken as not interested, so a drag never stalls.
constexpr UINT kDragAskTimeout = 500;

// wParam values of WM_LBUTTONDOWN that the program sends itself.
constexpr uint32_t kProgramClick = 0xFFFFFFFFu;
constexpr uint32_t kProgramValue = 0xFFFFFFFEu;

int32_t lowWord(FCLParam value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

int32_t highWord(FCLParam value)
{
    return static_cast<int32_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

} // namespace

void FCLayerViewport::queueInput(int32_t x, int32_t y, int32_t kind)
{
    {
        FCLock hold(&inputLock);
        enqueueInput(inputQueue, FCLVMouseInput(x, y, kind));
    }
    inputEvent.set();
}

void FCLayerViewport::clearInput()
{
    FCLock hold(&inputLock);
    inputQueue.clear();
}

int32_t FCLayerViewport::takeInput(FCLVMouseInput& record, uint32_t timeout)
{
    // Reset before looking, so a record queued after the look sets the
    // event again and the wait below sees it.
    inputEvent.reset();
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        record.kind = FCLVMouseInput::kNone;
        sendMessage(kMessageTakeInput, 0, reinterpret_cast<FCLParam>(&record));
        if (record.kind != FCLVMouseInput::kNone)
            return 1;
        if (attempt == 0 && (!isLive() || inputEvent.wait(timeout) != WAIT_OBJECT_0))
            return 0;
    }
    return 0;
}

FCLResult FCLayerViewport::inputMessage(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    switch (message) {
    case kMessageTakeInput:
        if (auto* record = reinterpret_cast<FCLVMouseInput*>(lParam)) {
            FCLock hold(&inputLock);
            if (FCLVMouseInput* oldest = inputQueue.peek()) {
                record->x = oldest->x;
                record->y = oldest->y;
                record->kind = oldest->kind;
                inputQueue.removeNode(inputQueue.head(), true);
            }
        }
        return 0;
    case kMessageClearInput:
        clearInput();
        return 0;
    case kMessageOpenDragPopup:
        return openDragPopup(wParam, lParam);
    default:
        return 0;
    }
}

FCLResult FCLayerViewport::openDragPopup(FCWParam wParam, FCLParam lParam)
{
    if (popup)
        return reinterpret_cast<FCLResult>(popup);
    mouseX = mouseY = kNoPosition;
    const int32_t x = static_cast<int16_t>(wParam & 0xFFFF), y = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    const int32_t width = static_cast<int16_t>(lParam & 0xFFFF), height = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    auto* opened = new FCPopupViewport24(handle, "id", x, y, width, height, SW_SHOWNORMAL, 0);
    if (!opened->create()) {
        delete opened;
        return 0;
    }
    popup = opened;
    onUserMessage(kMessageCapture, 0, 0);
    dragTarget = nullptr;
    return reinterpret_cast<FCLResult>(popup);
}

void FCLayerViewport::dragTo()
{
    POINT cursor {};
    if (!GetCursorPos(&cursor))
        return;
    SetWindowPos(hwndOf(popup->handle), nullptr, cursor.x, cursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Just beside the popup, whose corner is at the pointer.
    HWND under = WindowFromPoint(POINT { cursor.x - 2, cursor.y - 2 });
    if (under == hwndOf(dragTarget))
        return;
    DWORD_PTR answer = 0;
    if (under
        && SendMessageTimeoutA(
            under, kMessageDrag, kDragAsk, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kDragAskTimeout, &answer)
        && answer == kDragTaken)
        PostMessageA(under, kMessageDrag, kDragTaken, reinterpret_cast<LPARAM>(GetAncestor(hwndOf(handle), GA_ROOT)));
    dragTarget = reinterpret_cast<FCWindowHandle>(under);
}

int32_t FCLayerViewport::resolvePressedItem()
{
    if (pressedItem < 0)
        return 0;
    onUserMessage(kMessageReleaseCapture, 0, 0);
    const int32_t pressed = pressedItem;
    pressedItem = -1;
    const int32_t number = (pressed >> 8) & 255, index = pressed & 255;
    if (number >= kLayers || !allocation.test(number) || !layers[number].attached())
        return 0;
    FCLayerSurface& pressedLayer = layers[number];
    auto* item = static_cast<FCLayerClickItem*>(pressedLayer.clickItems[index]);
    if (!item || item->enabled < 0 || !item->test(&pressedLayer))
        return 0;
    return clickItemResult(number, item->value);
}

FCLResult FCLayerViewport::movePointer(FCLParam lParam)
{
    HWND shower = hwndOf(presentationWindow->handle);
    RECT own {}, shown {};
    GetClientRect(hwndOf(handle), &own);
    GetClientRect(shower, &shown);
    // From the picture's coordinates to the presentation window's.
    POINT point { lowWord(lParam), highWord(lParam) };
    if (own.right > 0 && own.bottom > 0) {
        point.x = MulDiv(point.x, shown.right, own.right);
        point.y = MulDiv(point.y, shown.bottom, own.bottom);
    }
    ClientToScreen(shower, &point);
    return SetCursorPos(point.x, point.y) ? 1 : 0;
}

FCLResult FCLayerViewport::onLButtonDown(FCWParam wParam, FCLParam lParam)
{
    const bool startsPress = !popup && static_cast<uint32_t>(wParam) != kProgramClick
        && static_cast<uint32_t>(wParam) != kProgramValue && inputEnabled;
    if (popup || startsPress) {
        pressTimer.flags |= FCLVPressTimer::kHeld;
        pressTimer.pressTime = timeGetTime();
        pressTimer.lastDuration = 0;
    }
    if (popup)
        return 0;
    if (static_cast<uint32_t>(wParam) == kProgramValue)
        queueInput(static_cast<int32_t>(lParam), 0, FCLVMouseInput::kValue);
    else if (static_cast<uint32_t>(wParam) == kProgramClick)
        queueInput(lowWord(lParam), highWord(lParam), FCLVMouseInput::kProgramClick);
    else if (startsPress)
        queueInput(lowWord(lParam), highWord(lParam), FCLVMouseInput::kLeftDown);
    return 0;
}

FCLResult FCLayerViewport::onLButtonUp(FCWParam, FCLParam lParam)
{
    pressTimer.flags &= ~static_cast<uint32_t>(FCLVPressTimer::kHeld);
    if (pressTimer.pressTime)
        pressTimer.lastDuration = timeGetTime() - pressTimer.pressTime;
    buttonResult = buttonResultOf(resolvePressedItem());
    if (popup) {
        delete popup;
        popup = nullptr;
        POINT cursor {};
        if (GetCursorPos(&cursor)) {
            mouseX = cursor.x;
            mouseY = cursor.y;
        }
        onUserMessage(kMessageReleaseCapture, 0, 0);
        dragTarget = nullptr;
        queueInput(FCLVMouseInput::kDragEnded, 0, FCLVMouseInput::kValue);
    } else if (inputEnabled) {
        queueInput(lowWord(lParam), highWord(lParam), FCLVMouseInput::kLeftUp);
    }
    return 0;
}

FCLResult FCLayerViewport::onRButtonDown(FCWParam, FCLParam lParam)
{
    if (!popup && inputEnabled)
        queueInput(lowWord(lParam), highWord(lParam), FCLVMouseInput::kRightDown);
    return 0;
}

FCLResult FCLayerViewport::onMouseMove(FCWParam, FCLParam lParam)
{
    if (popup) {
        dragTo();
        return 0;
    }
    mouseX = static_cast<int16_t>(lParam & 0xFFFF);
    mouseY = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    if (inputEnabled)
        queueInput(lowWord(lParam), highWord(lParam), FCLVMouseInput::kMove);
    return 0;
}

FCLResult FCLayerViewport::onDropFiles(FCWParam wParam, FCLParam)
{
    auto* drop = reinterpret_cast<HDROP__*>(wParam);
    if (!drop)
        return 0;
    FCDropFiles files;
    files.attach(drop);
    if (inputEnabled) {
        {
            FCLock hold(&inputLock);
            while (const char* path = files.next())
                strings.addTail(new FCString(path), 1);
        }
        queueInput(files.x, files.y, FCLVMouseInput::kDrop);
    }
    // Finished also while input is off: the drop's memory is ours to free.
    files.finish();
    return 0;
}
