#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/FCString.h"
#include "foundation/FCSync.h"
#include "foundation/FCXList.h"
#include "foundation/LumivexApi.h"
#include "layer/AnimationScript.h"
#include "surface/UxLayerSurface.h"
#include "window/FCTickTimer.h"

class FCLayerViewport;
class FCLayerSurface;

// One animation script with its lock: the frames, moves and pauses of one
// animated thing. Scenario modules allocate arrays of them and read their
// members, so the order is fixed; the text belongs to the sequence.
class LUMIVEX_API FCAnimationSequence {
public:
    FCAnimationSequence();
    FCAnimationSequence(const FCAnimationSequence&) = delete;
    FCAnimationSequence& operator=(const FCAnimationSequence&) = delete;
    virtual ~FCAnimationSequence();

    // Starts the script from its beginning (a copy of the text is kept).
    void load(const char* text, bool stopAtEnd);
    // The frame to draw or a special result (AnimationScript), under the lock.
    int32_t step(bool restart);

    FCString name;
    FCCriticalSection lock; // with its waiter count
    AnimationScript script;
    char* text; // owned
};

// A film strip: frames side by side in one picture.
class LUMIVEX_API UxAnimationSurface {
public:
    UxAnimationSurface();
    UxAnimationSurface(const UxAnimationSurface&) = delete;
    UxAnimationSurface& operator=(const UxAnimationSurface&) = delete;
    virtual ~UxAnimationSurface();

    // Splits the held picture into `count` frames; 0 frames when it cannot.
    void split(int32_t count);
    // The frame's rectangle in the picture; empty outside.
    FCRect frame(int32_t index) const;

    UxLayerSurface picture;
    int32_t frameCount;
    FCRect* frames; // owned, frameCount of them
};

// Told when an animation area ends by itself with notify-at-end set.
class LUMIVEX_API FCAnimationNotify {
public:
    virtual ~FCAnimationNotify();
    virtual void animationEnded(int32_t value) = 0;
};

// A sequence running in an area: where its frames are placed (added to the
// sequence's own offset), whether the background comes back before each
// new frame, and whether an ended sequence keeps showing its last frame.
class LUMIVEX_API FCAnimationEntry {
public:
    FCAnimationEntry();
    FCAnimationEntry(const FCAnimationEntry&) = delete;
    FCAnimationEntry& operator=(const FCAnimationEntry&) = delete;
    virtual ~FCAnimationEntry();

    FCAnimationSequence* sequence; // owned
    int32_t offsetX;
    int32_t offsetY;
    int32_t restoreBackground;
    int32_t restart;
    int32_t frameSource;
};

// A rectangle of a layer's image where sequences draw frames from a film
// strip, 50 times a second on the area's own thread, each frame's rectangle
// handed to the viewport's update. The layer's list owns its areas.
class LUMIVEX_API FCAnimationArea {
public:
    using Procedure = unsigned(LUMIVEX_STDCALL*)(void* parameter);
    static constexpr uint32_t kFrameInterval = 20;

    FCAnimationArea(
        FCLayerViewport* target, FCLayerSurface* layer, int32_t x, int32_t y, int32_t width, int32_t height);
    FCAnimationArea(const FCAnimationArea&) = delete;
    FCAnimationArea& operator=(const FCAnimationArea&) = delete;
    // Stops the thread first.
    virtual ~FCAnimationArea();

    // A new area of the layer's image, owned by the layer; null for a layer
    // that is not attached.
    static FCAnimationArea* attach(
        FCLayerViewport& viewport, int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height);

    // Runs the script from (offsetX, offsetY) in the area; the sequence made.
    FCAnimationSequence* addSequence(
        const char* script, bool stopAtEnd, int32_t offsetX, int32_t offsetY, bool restoreBackground, bool restart);
    // The area takes the child and ticks it with its own frames.
    void addChild(FCAnimationArea* child);
    // The film strip the frames come from (owned by the caller).
    void setFrames(UxAnimationSurface* strip);

    // Starts the thread (the standard procedure when null) once the area has
    // a layer and a sequence and no thread runs; `takeBackup` first saves
    // the area's pixels. Returns when the thread has begun. Throws
    // NotEnoughMemoryException ("FCAnimationArea - backup") when the backup
    // cannot be made.
    int32_t start(bool takeBackup, Procedure procedure = nullptr, void* parameter = nullptr);
    // Ends a running thread and waits for it; with `finalRedraw` one more
    // frame is drawn and shown.
    void stop(bool finalRedraw);
    // Puts the saved pixels back over the area.
    void restore();
    // One frame; whether the animation goes on.
    bool tick();

    // The standard thread procedure (parameter: the area).
    static unsigned LUMIVEX_STDCALL run(void* parameter);
    // Replaces the 20 ms wait between frames of every area's standard
    // procedure (null: the tick timer again). Tests look at each frame there.
    using Pacing = void (*)(FCAnimationArea& area);
    static void setPacing(Pacing pacing);

    FCLayerViewport* target;
    FCLayerSurface* layer;
    UxLayerSurface* backup; // of the layer's kind; made on first use
    int32_t x;
    int32_t y;
    FCRect rect;
    UxAnimationSurface* frames;
    FCXList<FCAnimationEntry> entries;
    FCXList<FCAnimationArea> children;
    FCThread thread;
    FCEvent started;
    int32_t stopRequested;
    int32_t paused;
    FCTickTimer timer;
    FCCriticalSection lock; // with its waiter count
    int32_t notifyAtEnd;
    int32_t notifyValue;
    FCAnimationNotify* notifyTarget;

private:
    bool tickLocked();
    bool drawFrames(FCRect& dirty);
    void showDirty(const FCRect& dirty);
    void takeBackup();
    void finish();
};
