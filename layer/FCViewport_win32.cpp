/*
 * Implements click maps and the 8-bit viewport that uses them. An FCClickMap reads a region number
 * from its picture at the pointer's position and notifies when the current region changes.
 * FCViewport owns its maps under its lock and offers each left press, right press and move to them
 * in list order, stopping at the first that takes it; the base handler runs afterwards in every
 * case. Linked maps share one current region, and removing a map unlinks the maps that pointed at
 * it.
 */
#include "layer/FCViewport.h"

#include <windows.h>

#include "layer/ViewportPaint_win32.h"

// --- FCClickMap ---

FCClickMap::FCClickMap(
    int32_t id, FCVSurface* regions, int32_t x, int32_t y, int32_t isExclusive, FCClickMapNotify notify)
    : identifier(id)
    , picture(regions)
    , offsetX(x)
    , offsetY(y)
    , exclusive(isExclusive)
    , notification(notify)
    , linked(nullptr)
    , region(kNoRegion)
    , mouseX(0)
    , mouseY(0)
{
}

FCClickMap::~FCClickMap()
{
    delete picture;
}

int32_t FCClickMap::regionAt(int32_t x, int32_t y) const
{
    // A null pixel pointer counts as outside. Example: a map at offset (100, 50) reads the pixel
    // at (30, 10) for the pointer at (130, 60).
    const uint8_t* value = picture ? picture->pixel(x - offsetX, y - offsetY) : nullptr;
    return value ? *value : kOutside;
}

bool FCClickMap::offer(uint32_t message, uint32_t position)
{
    // x comes from the low 16 bits and y from the high 16 bits, both read unsigned.
    mouseX = static_cast<int32_t>(position & 0xFFFF);
    mouseY = static_cast<int32_t>(position >> 16);
    // A press always starts from no region, so pressing where the pointer
    // already is notifies again.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        currentRegion() = kNoRegion;
    const int32_t hit = regionAt(mouseX, mouseY);
    // A miss leaves the current region unchanged and lets the next map try; in an exclusive map,
    // region 0 is a miss.
    if (hit == kOutside || (hit == 0 && exclusive))
        return false;
    int32_t& current = currentRegion();
    // Moves within the same region are silent, but they still count as taken, so later maps are
    // not asked.
    if (hit != current) {
        current = hit;
        if (notification)
            notification(this, message, hit);
    }
    return true;
}

// --- FCViewport ---

FCViewport::FCViewport(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height)
    : FCChildWindow(parentWindow, x, y, width, height)
    , backSurface(width, height)
    , paintSuppressed(0)
    , storedShowCommand(1)
{
}

FCViewport::~FCViewport()
{
    // The maps are deleted under the lock so that no offer runs at the same time.
    FCLock hold(&lock);
    clickMaps.clear();
}

int32_t FCViewport::kind() const
{
    return kKind;
}

uint32_t FCViewport::classStyle()
{
    return CS_BYTEALIGNCLIENT;
}

const char* FCViewport::className()
{
    return "FCViewport";
}

const char* FCViewport::windowTitle()
{
    return "FCViewport";
}

uint32_t FCViewport::style()
{
    return WS_CHILD;
}

int32_t FCViewport::showCommand()
{
    return storedShowCommand;
}

void FCViewport::onPaint(tagPAINTSTRUCT* paint)
{
    paintBackSurface(backSurface, paintSuppressed, paint);
}

FCLResult FCViewport::onEraseBkgnd(FCWParam, FCLParam)
{
    // The back surface covers the whole client area.
    return 1;
}

FCLResult FCViewport::onLButtonDown(FCWParam wParam, FCLParam lParam)
{
    // The maps see the press first; the base handler runs whether or not a map took it.
    offerToClickMaps(WM_LBUTTONDOWN, lParam);
    return FCChildWindow::onLButtonDown(wParam, lParam);
}

FCLResult FCViewport::onRButtonDown(FCWParam wParam, FCLParam lParam)
{
    offerToClickMaps(WM_RBUTTONDOWN, lParam);
    return FCChildWindow::onRButtonDown(wParam, lParam);
}

FCLResult FCViewport::onMouseMove(FCWParam wParam, FCLParam lParam)
{
    offerToClickMaps(WM_MOUSEMOVE, lParam);
    return FCChildWindow::onMouseMove(wParam, lParam);
}

int32_t FCViewport::createAndShow(int32_t command)
{
    // Stored first because create reads showCommand().
    storedShowCommand = command;
    return create();
}

void FCViewport::addClickMap(FCClickMap* map)
{
    if (!map)
        return;
    FCLock hold(&lock);
    // Without this check, the call below would delete the map that is being added, and a dangling
    // pointer would be stored.
    if (clickMaps.containsValue(map))
        return;
    removeClickMap(map->identifier);
    clickMaps.addTail(map, 1);
}

int32_t FCViewport::removeClickMap(int32_t id)
{
    // A temporary key with no picture; only its identifier is compared.
    FCClickMap key(id, nullptr, 0, 0, 0, nullptr);
    FCLock hold(&lock);
    FCXListNode<FCClickMap>* found = clickMaps.findKey(&key);
    if (!clickMaps.isValidNode(found))
        return 0;
    // Maps linked to the one going away keep their own region from now on.
    FCXListNode<FCClickMap>* node = clickMaps.head();
    // Unlinks dependents before deletion, so no map keeps pointing at the deleted one.
    for (int32_t i = 0; node && i < clickMaps.count; ++i, node = node->next) {
        if (node->item && node->item->linked == found->item)
            node->item->linked = nullptr;
    }
    clickMaps.removeNode(found, true);
    return 1;
}

FCClickMap* FCViewport::findClickMap(int32_t id)
{
    FCClickMap key(id, nullptr, 0, 0, 0, nullptr);
    FCLock hold(&lock);
    FCXListNode<FCClickMap>* node = clickMaps.findKey(&key);
    return clickMaps.isValidNode(node) ? node->item : nullptr;
}

bool FCViewport::offerToClickMaps(uint32_t message, FCLParam lParam)
{
    FCLock hold(&lock);
    FCXListNode<FCClickMap>* node = clickMaps.head();
    for (int32_t i = 0; node && i < clickMaps.count; ++i, node = node->next) {
        if (node->item && node->item->offer(message, static_cast<uint32_t>(lParam)))
            return true;
    }
    return false;
}
