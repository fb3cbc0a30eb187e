#pragma once

#include <cstdint>

#include "foundation/FCSync.h"
#include "foundation/FCXList.h"
#include "foundation/LumivexApi.h"
#include "surface/FCVSurface.h"
#include "window/FCChildWindow.h"

class FCClickMap;

// Called when the pointer enters another region of a click map, with the
// map, the mouse message and the new region.
using FCClickMapNotify = void (*)(FCClickMap* map, uint32_t message, int32_t region);

// An 8-bit picture whose pixel values are region numbers, placed at an
// offset in an 8-bit viewport. Maps are found by their identifier.
class LUMIVEX_API FCClickMap {
public:
    static constexpr int32_t kNoRegion = -2;
    static constexpr int32_t kOutside = -1;

    // The map takes the picture (may be null: the map then never hits).
    FCClickMap(int32_t id, FCVSurface* regions, int32_t x, int32_t y, int32_t isExclusive, FCClickMapNotify notify);
    FCClickMap(const FCClickMap&) = delete;
    FCClickMap& operator=(const FCClickMap&) = delete;
    virtual ~FCClickMap();

    // The region under a viewport position, or kOutside.
    int32_t regionAt(int32_t x, int32_t y) const;
    // Offers a mouse message; true when this map takes it (no further map
    // is asked).
    bool offer(uint32_t message, uint32_t position);
    // The region current for this map: its linked map's when it has one.
    int32_t& currentRegion() { return linked ? linked->region : region; }

    bool sameListItem(const FCClickMap& searched) const { return identifier == searched.identifier; }

    int32_t identifier;
    FCVSurface* picture; // owned
    int32_t offsetX;
    int32_t offsetY;
    // Non-zero: region 0 counts as no hit.
    int32_t exclusive;
    FCClickMapNotify notification;
    // Shares its current region with this map when set (not owned).
    FCClickMap* linked;
    int32_t region;
    int32_t mouseX;
    int32_t mouseY;
};

// A child window showing an 8-bit back surface, with click maps that turn
// the pointer's moves and presses into region changes.
class LUMIVEX_API FCViewport : public FCChildWindow {
public:
    static constexpr int32_t kKind = 5;

    FCViewport(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height);
    ~FCViewport() override;

    int32_t kind() const override;
    uint32_t classStyle() override;
    const char* className() override;
    const char* windowTitle() override;
    uint32_t style() override;
    int32_t showCommand() override;
    void onPaint(tagPAINTSTRUCT* paint) override;
    FCLResult onEraseBkgnd(FCWParam wParam, FCLParam lParam) override;
    FCLResult onLButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onRButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onMouseMove(FCWParam wParam, FCLParam lParam) override;
    // Slot 98: stores the show command, then creates the window.
    virtual int32_t createAndShow(int32_t command);

    // The list owns the map; a map with the same identifier is replaced.
    void addClickMap(FCClickMap* map);
    // Deletes the map of that identifier; 1 when there was one.
    int32_t removeClickMap(int32_t id);
    // The map of that identifier, or null.
    FCClickMap* findClickMap(int32_t id);
    // Offers a mouse message to the click maps in list order until one
    // takes it; true when one did.
    bool offerToClickMaps(uint32_t message, FCLParam lParam);

    FCVSurface backSurface;
    // Non-zero: painting copies nothing.
    int32_t paintSuppressed;
    int32_t storedShowCommand;
    FCCriticalSection lock; // with its waiter count
    FCXList<FCClickMap> clickMaps;
};
