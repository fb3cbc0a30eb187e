#pragma once

#include <cstdint>

#include "foundation/LumivexApi.h"

class FCLayerSurface;

// One input record of the layer viewport's queue. Scenario modules read
// records through message 0x04CA, so the members and their order are fixed.
class LUMIVEX_API FCLVMouseInput {
public:
    enum : int32_t {
        kNone = 0, // produced by no handler: presets a record to see whether one came
        kLeftDown = 1,
        kMove = 2,
        kLeftUp = 3,
        // A click made by the program (wParam 0xFFFFFFFF), for example from the keyboard.
        kProgramClick = 4,
        // A value passed through WM_LBUTTONDOWN with wParam 0xFFFFFFFE, and the
        // end of a drag (x = kDragEnded).
        kValue = 5,
        kDrop = 6,
        kRightDown = -1,
    };
    // x of the kValue record that ends a drag.
    static constexpr int32_t kDragEnded = 1230;

    explicit FCLVMouseInput(int32_t x = 0, int32_t y = 0, int32_t kind = kNone)
        : x(x)
        , y(y)
        , kind(kind)
    {
    }
    FCLVMouseInput(const FCLVMouseInput&) = default;
    FCLVMouseInput& operator=(const FCLVMouseInput&) = default;
    virtual ~FCLVMouseInput() = default;

    bool operator==(const FCLVMouseInput& other) const { return x == other.x && y == other.y && kind == other.kind; }

    int32_t x;
    int32_t y;
    int32_t kind;
};

// How long the left button is held.
struct FCLVPressTimer {
    enum : uint32_t { kHeld = 0x4000 };
    uint32_t flags;
    // timeGetTime at the press; 0 when none was stored.
    uint32_t pressTime;
    // Milliseconds the last press lasted.
    uint32_t lastDuration;
};

// A clickable item of a layer (the scenario side's objects, in the layer's
// table of 256 item pointers). The host only resolves a release on one.
class LUMIVEX_API FCLayerClickItem {
public:
    FCLayerClickItem(int32_t itemValue = 0, int32_t itemEnabled = 1)
        : value(itemValue)
        , enabled(itemEnabled)
    {
    }
    virtual ~FCLayerClickItem() = default;
    // Slot 1: non-zero when a release on the item counts (for example when
    // the pointer is still over it).
    virtual int32_t test(FCLayerSurface* layer);

    int32_t value;
    // Negative: disabled.
    int32_t enabled;
};

// The release arithmetic of a click item: the item's value + 0x10000, with
// the layer number x 256 added when that exceeds 65535, and the button result
// (result & 0xFFFF) + 0x60000 when the result has bits above the low 16,
// else 0.
LUMIVEX_API int32_t clickItemResult(int32_t layerNumber, int32_t itemValue);
LUMIVEX_API int32_t buttonResultOf(int32_t result);

template <typename T> class FCNQue;

// Pending input is kept up to this many records; the next one discards them.
inline constexpr int32_t kLVMaxPendingInput = 200;

// Appends a record, emptying the queue first when it already holds
// kLVMaxPendingInput or more (a scenario that stopped reading must not make
// the queue grow without end).
LUMIVEX_API void enqueueInput(FCNQue<FCLVMouseInput>& queue, const FCLVMouseInput& record);
