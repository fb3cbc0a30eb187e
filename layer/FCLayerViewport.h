#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/FCBit.h"
#include "foundation/FCGeometry.h"
#include "foundation/FCNList.h"
#include "foundation/FCString.h"
#include "foundation/FCSync.h"
#include "foundation/FCXList.h"
#include "foundation/LumivexApi.h"
#include "layer/FCLVMouseInput.h"
#include "layer/FCLayerSurface.h"
#include "scenario/FCRandom.h"
#include "sound/FCWaveNotify.h"
#include "surface/FCVSurface24.h"
#include "window/FCChildWindow.h"

class FCPopupViewport;
class FCWindow;
class FCD3DPresenter;
class FCOasys;
class UxLayerAttachment;
struct FCWindowRequest;
struct FCDisplayMode;

class FCLayerViewport;

// Told of a viewport's updates and background copies (tests look at each
// step of a fade and count the copies there); every viewport tells the one
// set. Called under the viewport lock.
class LUMIVEX_API FCLayerViewportProbe {
public:
    virtual ~FCLayerViewportProbe() = default;
    // After an update has added the rectangle and composed.
    virtual void updated(FCLayerViewport& viewport, const FCRect& rect, int32_t present) = 0;
    // Each time a composition copies the background into a rectangle.
    virtual void backgroundCopied(FCLayerViewport& viewport, const FCRect& rect) = 0;
};

// A child window showing a 24-bit back surface: painting copies the damaged
// part of it, unscaled.
class LUMIVEX_API FCViewport24 : public FCChildWindow {
public:
    static constexpr int32_t kKind = 13;

    FCViewport24(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height);
    ~FCViewport24() override;

    int32_t kind() const override;
    uint32_t classStyle() override;
    const char* className() override;
    const char* windowTitle() override;
    uint32_t style() override;
    int32_t showCommand() override;
    void onPaint(tagPAINTSTRUCT* paint) override;
    FCLResult onEraseBkgnd(FCWParam wParam, FCLParam lParam) override;
    // Slot 98: stores the show command, then creates the window.
    virtual int32_t createAndShow(int32_t command);

    FCVSurface24 backSurface;
    // Non-zero: painting copies nothing.
    int32_t paintSuppressed;
    int32_t storedShowCommand;
    FCRect reservedRect;
};

// The dirty rectangles of a viewport, merged as they come in.
class LUMIVEX_API FCRectSet {
public:
    FCRectSet();
    virtual ~FCRectSet();
    void add(const FCRect& rect);
    void clear();
    // Empties the set and makes `bounds` the clip rectangle.
    void reset(const FCRect& bounds);
    bool empty() const { return list.count == 0; }

    FCCriticalSection lock; // with its waiter count
    uint32_t flags;
    FCRect clip;
    FCXList<FCRect> list;
    FCRect bounds;
    FCRect lastBounds;
};

// The joystick reader the viewport polls for its input queue.
class LUMIVEX_API FCJoystick {
public:
    virtual ~FCJoystick() = default;
    uint32_t device = 0;
    uint32_t buttons = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The game's picture: up to 224 layers composed over a background into the
// back surface, dirty rectangles recomposed on demand and repainted at once.
// Scenario code calls the operations on its own thread while the window
// thread paints; painting never takes the viewport lock, which the
// operations hold while they repaint synchronously.
class LUMIVEX_API FCLayerViewport : public FCViewport24, public FCWaveNotify {
public:
    static constexpr int32_t kKind = 14;
    static constexpr int32_t kLayers = 224;
    static constexpr int32_t kMaskSlots = 8;
    static constexpr int32_t kNoPosition = -12345;
    // The effect number that presents nothing on the screen.
    static constexpr int32_t kNoEffect = 255;

    FCLayerViewport(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height);
    ~FCLayerViewport() override;

    int32_t kind() const override;
    void onPaint(tagPAINTSTRUCT* paint) override;
    FCLResult onUserMessage(uint32_t message, FCWParam wParam, FCLParam lParam) override;
    FCLResult onAppMessage(uint32_t message, FCWParam wParam, FCLParam lParam) override;
    FCLResult onLButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onLButtonUp(FCWParam wParam, FCLParam lParam) override;
    FCLResult onRButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onMouseMove(FCWParam wParam, FCLParam lParam) override;
    FCLResult onDropFiles(FCWParam wParam, FCLParam lParam) override;
    int32_t createAndShow(int32_t command) override;
    void onFinished(int32_t value) override;

    // The window factory of window requests of kind 14. A game display mode
    // that scales in a window is applied to each viewport it makes, its
    // presentation window filling the parent's client area.
    static FCVWin* make(const FCWindowRequest& request, FCOasys& manager);
    // The game's display mode (the game window sets it at start-up).
    static void setGameDisplayMode(const FCDisplayMode& record);

    // --- Layer operations (each under the viewport lock) ---
    // The layer made, or null for a bad number or an image that cannot be
    // made.
    FCLayerSurface* createLayer(int32_t number, int32_t tileWidth, int32_t tileHeight, int32_t imageX, int32_t imageY,
        int32_t imageWidth, int32_t imageHeight, int32_t displayX, int32_t displayY, int32_t displayWidth,
        int32_t displayHeight, int32_t sourceX, int32_t sourceY, int32_t colourKey, int32_t opacity, int32_t priority,
        uint32_t flags);
    void deleteLayer(int32_t number, int32_t present);
    void showLayer(int32_t number, int32_t effect, int32_t opacity);
    // Hides the layer and shows what was under it.
    void hideLayer(int32_t number, int32_t present);
    void setOpacity(int32_t number, int32_t level);
    void fadeLayer(int32_t number, int32_t from, int32_t to, int32_t step, uint32_t interval);
    void fadeIn(int32_t number, int32_t step, uint32_t interval);
    void update(const FCRect& rect, int32_t present);
    void updateLayer(int32_t number, int32_t present);
    void presentLayer(int32_t number, int32_t effect);
    void transition(const FCRect& rect, int32_t effect);
    // Moves the layer's display rectangle and shows both places.
    void moveLayer(int32_t number, int32_t x, int32_t y, int32_t present);
    // Links `linked` to `number` with the link mask (FCLayerLink bits); a
    // mask of 0 removes the link.
    void linkLayer(int32_t number, int32_t linked, uint32_t mask);
    // The viewport takes the mask surface (null empties the slot).
    void setMask(int32_t slot, FCVSurface* mask, int32_t firstLayer, int32_t lastLayer);
    // The surface is the caller's; null shows no background.
    void setBackground(FCVSurface24* surface, int32_t sourceX, int32_t sourceY);
    // The display hold: while held, compositions wait and changes gather;
    // releasing the last hold composes all of them.
    void holdDisplay();
    void releaseDisplay(int32_t present);
    // The attached layer of that number, or null.
    FCLayerSurface* layer(int32_t number);
    // The layer's full area: its display rectangle with the linked layers'.
    FCRect layerArea(int32_t number);
    // Hangs a sprite set or an animation object on the layer (the viewport
    // owns it from now on; it is deleted with the layer).
    void attachToLayer(int32_t number, UxLayerAttachment* object, uint32_t flags);
    // Moves the layer's overlays and attachments to `time` milliseconds on
    // the caller's clock and shows where they were and are.
    void advanceLayer(int32_t number, uint32_t time, int32_t present);
    void compose(int32_t present);
    void reset();
    // The probe told of every viewport's updates (null: none).
    static void setProbe(FCLayerViewportProbe* probe);

    // --- Mouse input (LayerViewportInput_win32.cpp) ---
    // Scenario thread: takes the oldest queued record through message
    // 0x04CA, waiting up to `timeout` milliseconds for one to come; 1 when a
    // record was taken.
    int32_t takeInput(FCLVMouseInput& record, uint32_t timeout);
    // Queues a record by the queueing rule and sets the input event.
    void queueInput(int32_t x, int32_t y, int32_t kind);
    void clearInput();

    // --- Scaled presentation (on the thread that owns the window) ---
    // Shows the picture as the record asks for in a window or (flags bit 8)
    // in full screen, through a presentation window made as a child of
    // parentWindow when it scales; flags bit 0 re-applies an unchanged
    // method. The resize method in use afterwards.
    uint32_t applyDisplayMode(FCWindowHandle parentWindow, uint32_t flags, const FCDisplayMode& record);
    // Sets up the method for the monitor (-1: the current one) when a
    // presentation window exists; Direct3D set-ups that fail fall back
    // (effect -> texture filter -> unscaled). The method now in use.
    uint32_t setResizeMethod(uint32_t method, int32_t monitor, bool force);

    // --- Members (order fixed) ---
    int32_t table[64];
    FCXList<FCString> strings;
    FCString text;
    FCPopupViewport* popup;
    int32_t mouseX;
    int32_t mouseY;
    FCLayerSurface layers[kLayers];
    FCXSortableList<FCLayerSurface> layerList;
    FCBit<kLayers> allocation;
    FCVSurface24* background;
    FCRect backgroundOffset;
    uint8_t backgroundShown;
    FCCriticalSection lock; // with its waiter count
    int32_t displayHold;
    FCRectSet dirty;
    FCThread firstThread;
    void* firstEvent;
    FCThread secondThread;
    void* secondEvent;
    FCJoystick joystick;
    int32_t baseLayer;
    FCWindow* presentationWindow;
    uint32_t resizeMethod;
    FCVSurface24* scaledSurface;
    FCD3DPresenter* presenter;
    int32_t transitionSpeed;
    FCLayerMask* masks[kMaskSlots];
    // The order of random reveals.
    FCRandom random;
    // The sound wait: the low 16 bits name the sound waited for, bit 16 is
    // set when it finished; -1 when nothing waits.
    int32_t waiting;

    // --- Mouse input (appended; order fixed) ---
    // Records in arrival order, under their own lock (never the viewport
    // lock: the window thread fills the queue while the scenario thread may
    // hold that one waiting for a repaint).
    FCNQue<FCLVMouseInput> inputQueue;
    FCCriticalSection inputLock; // with its waiter count
    // Zero: presses, moves, releases, right presses and drops are dropped.
    int32_t inputEnabled = 1;
    // Set after every queued record (manual reset).
    FCEvent inputEvent;
    // Layer number x 256 + item index of the click item the button went down
    // on (the scenario side stores it), -1 when none.
    int32_t pressedItem = -1;
    // 0x60000 + the released item's result, or 0.
    int32_t buttonResult = 0;
    FCLVPressTimer pressTimer {};
    // The window under the pointer last told about a drag (0x8021).
    FCWindowHandle dragTarget = nullptr;

    // Sprite sets and animation objects of the layers (FCLayerAttachment).
    FCXList<FCLayerAttachment> attachments;

private:
    FCLResult inputMessage(uint32_t message, FCWParam wParam, FCLParam lParam);
    FCLResult openDragPopup(FCWParam wParam, FCLParam lParam);
    void dragTo();
    int32_t resolvePressedItem();
    FCLResult movePointer(FCLParam lParam);
    FCLayerSurface* attachedLayer(int32_t number);
    void deleteLayerLocked(int32_t number, int32_t present);
    void updateLocked(const FCRect& rect, int32_t present);
    void setOpacityLocked(FCLayerSurface& layer, int32_t level);
    FCRect areaLocked(const FCLayerSurface& layer);
    // The layers' link lists by number for a walk: null for free layers;
    // with `shownOnly`, hidden layers stand in with no links.
    void linkTable(FCXList<FCLayerLink>* table[kLayers], bool shownOnly);
    // Ends every running animation area of the layers and waits for each.
    void stopAnimationAreas();
    int32_t findBaseLayer();
    void drawLayer(FCLayerSurface& layer, const FCRect& clip);
    // The overlays' and attachments' part of a layer's area and drawing.
    FCRect extrasArea(FCLayerSurface& layer, const FCRect& area);
    void drawAttachments(FCLayerSurface& layer, const FCRect& clip);
    void deleteAttachments(int32_t number);
    void slideIn(FCLayerSurface& layer, int32_t effect);
    void redrawNow(const FCRect& rect);
    // Scaled presentation (LayerViewportPresent_win32.cpp).
    void paintPicture(tagPAINTSTRUCT* paint);
    void presentScaled(const FCRect& area);
    void presentUnscaled(const FCRect& area);
    void copyToPresentation(FCVSurface24& surface, const FCRect& area);
    // Sets or clears the smaller-than-the-picture bit; whether it is set.
    bool presentationSmaller();
    void magnify();
    void releasePresentation();
    void destroyPresentationWindow();
    FCLResult applyDisplayModeMessage(FCLParam lParam);

public:
    // --- Scaled presentation state (appended; kept together) ---
    enum ResizeFlag : uint32_t { kExactEdges = 0x1, kPresentationSmaller = 0x1000000 };
    // The monitor the method was set up for.
    int32_t monitorIndex = 0;
    std::atomic<uint32_t> resizeFlags { 0 };
    // While set, WM_PAINT shows nothing; a mode change waits for a paint in
    // progress to end before it touches the presenter or the surfaces.
    std::atomic<uint8_t> paintingSuspended { 0 };
    std::atomic<uint8_t> paintingInProgress { 0 };
    // The balance method's scaled piece before it is placed.
    FCVSurface24* pieceSurface = nullptr;
    // The magnified copy made after each composition when a source is set:
    // the source scaled into the destination rectangle of the destination,
    // whose dirty set learns the changed part. Method 1 the fallback scaler,
    // 2 Lanczos-3, 3 the Direct3D presenter, other the destination's stretch.
    FCVSurface24* magnifySource = nullptr;
    FCVSurface24* magnifyDestination = nullptr;
    FCRect magnifyRect;
    FCRectSet* magnifyDirty = nullptr;
    int32_t magnifyMethod = 0;
    // The presentation window's object, kept (its window destroyed) from the
    // first scaled mode until the viewport goes: the scenario thread may
    // still hold its address while the window thread changes the mode.
    FCWindow* presentationObject = nullptr;
    // Mode changes asked for from another thread run on the window's own.
    static constexpr uint32_t kMessageApplyDisplayMode = 0x8030;
};
