/*
 * Keeps numbered layer slots for a child window and composites them into a 24-bit back surface
 * that the window paints from. Creating a layer fills a fixed slot, inserts it into a
 * priority-sorted list and sets its bit in the allocation set. Each change adds a dirty rectangle
 * and calls compose, which redraws every dirty rectangle from the background or base layer up and
 * then invalidates the window. Layers joined by draw-together links are measured and drawn as one
 * group, and opacity links spread one level across a group. The viewport lock guards layer state
 * and the dirty set has its own lock. The paint path takes neither lock, because composition may
 * wait on a synchronous repaint.
 */
#include "layer/FCLayerViewport.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "foundation/FCSync.h"
#include "layer/DisplayMode.h"
#include "layer/FCPopupViewport.h"
#include "layer/LayerCompositing.h"
#include "layer/LayerEffects.h"
#include "layer/ScreenTransition.h"
#include "layer/TransitionGeometry.h"
#include "layer/ViewportPaint_win32.h"
#include "layer/WindowTransitionScreen_win32.h"
#include "scenario/FCOasys.h"
#include "scenario/FCWindowRequest.h"
#include "surface/FCVSurface.h"
#include "window/FCTickTimer.h"

using namespace LayerCompositing;

namespace {

HWND hwndOf(FCWindowHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

// Stands in for the links of a layer whose links are not followed.
FCXList<FCLayerLink> g_noLinks;

// One observer shared by every viewport. It is atomic so setProbe can swap it while another thread
// composes. Null means nothing is reported.
std::atomic<FCLayerViewportProbe*> g_probe { nullptr };
// Layer images larger than this are refused rather than allocated.
constexpr int32_t kMaxImageSide = 16384;

// Three-way comparison on priority alone. Equal priorities give 0, so insertSorted decides how
// they are ordered among themselves.
int comparePriority(const FCLayerSurface* a, const FCLayerSurface* b)
{
    return a->priority < b->priority ? -1 : a->priority > b->priority ? 1 : 0;
}

// The plane starts at the top row and has a negative stride, so each following row lies stride
// bytes earlier in memory. With a stride of 3000, row 1 starts 3000 bytes before row 0.
Plane planeOf(const FCVSurface24& surface)
{
    return Plane { surface.topRow(), -static_cast<ptrdiff_t>(surface.stride()), surface.width(), surface.height() };
}

Plane planeOf(const FCVSurface& surface)
{
    return Plane { surface.topRow(), -static_cast<ptrdiff_t>(surface.stride()), surface.width(), surface.height() };
}

// Inclusive range: 0 and kMaxLevel pass, while -1 and kMaxLevel + 1 are refused.
bool validLevel(int32_t level)
{
    return level >= 0 && level <= kMaxLevel;
}

} // namespace

// --- FCLayerSurface ---

FCLayerMask::FCLayerMask(FCVSurface* maskSurface, int32_t first, int32_t last)
    : surface(maskSurface)
    , firstLayer(first)
    , lastLayer(last)
{
}

// The mask owns its surface, so replacing or deleting a mask also frees the surface that setMask
// was handed.
FCLayerMask::~FCLayerMask()
{
    delete surface;
}

// A number of -1 marks a slot that has no layer, and a maskIndex of -1 means no mask. The level
// starts at kMaxLevel and the zoom at 100.
FCLayerSurface::FCLayerSurface()
    : owner(nullptr)
    , number(-1)
    , level(kMaxLevel)
    , tileWidth(0)
    , tileHeight(0)
    , zoom(100)
    , colourKey(kNoColourKey)
    , shown(0)
    , priority(0)
    , scroll()
    , clickItems()
    , flags(0)
    , alternateImage(nullptr)
    , transform(nullptr)
    , secondSource(nullptr)
    , maskIndex(-1)
{
}

FCLayerSurface::~FCLayerSurface() = default;

// Puts the slot back in its constructed state under its own lock. The click items are cleared byte
// by byte.
void FCLayerSurface::reset()
{
    FCLock hold(&layerLock);
    image.clear();
    links.clear();
    animationAreas.clear();
    overlays.clear();
    owner = nullptr;
    number = -1;
    display = source = imageRect = lastDestination = lastSource = FCRect();
    level = kMaxLevel;
    tileWidth = tileHeight = 0;
    zoom = 100;
    colourKey = kNoColourKey;
    shown = 0;
    priority = 0;
    scroll = FCLayerScroll();
    std::memset(clickItems, 0, sizeof clickItems);
    flags = 0;
    alternateImage = nullptr;
    transform = nullptr;
    secondSource = nullptr;
    maskIndex = -1;
}

// --- FCViewport24 ---

FCViewport24::FCViewport24(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height)
    : FCChildWindow(parentWindow, x, y, width, height)
    , backSurface(width, height)
    , paintSuppressed(0)
    , storedShowCommand(1)
{
}

FCViewport24::~FCViewport24() = default;

int32_t FCViewport24::kind() const
{
    return kKind;
}

uint32_t FCViewport24::classStyle()
{
    return CS_BYTEALIGNCLIENT;
}

const char* FCViewport24::className()
{
    return "FCViewport24";
}

const char* FCViewport24::windowTitle()
{
    return "FCViewport24";
}

uint32_t FCViewport24::style()
{
    return WS_CHILD;
}

int32_t FCViewport24::showCommand()
{
    return storedShowCommand;
}

// Copies the back surface to the window. The suppression value is passed through to the shared
// paint helper.
void FCViewport24::onPaint(tagPAINTSTRUCT* paint)
{
    paintBackSurface(backSurface, paintSuppressed, paint);
}

FCLResult FCViewport24::onEraseBkgnd(FCWParam, FCLParam)
{
    // The back surface covers the whole client area.
    return 1;
}

// The command is stored before create(), so showCommand() gives it from then on.
int32_t FCViewport24::createAndShow(int32_t command)
{
    storedShowCommand = command;
    return create();
}

// --- FCRectSet ---

FCRectSet::FCRectSet()
    : flags(0)
{
}

FCRectSet::~FCRectSet() = default;

// The helper gets references to this set's own fields, so the clip, list and bounds change in
// place under the set's lock.
void FCRectSet::add(const FCRect& rect)
{
    FCLock hold(&lock);
    addDirty(DirtyRects { flags, clip, list, bounds }, rect);
}

void FCRectSet::clear()
{
    FCLock hold(&lock);
    clearDirty(DirtyRects { flags, clip, list, bounds });
}

// Empties the list first, then sets the clip that later additions are measured against.
void FCRectSet::reset(const FCRect& area)
{
    FCLock hold(&lock);
    clearDirty(DirtyRects { flags, clip, list, bounds });
    clip = area;
}

// --- FCLayerViewport ---

namespace {

// The layer seen by a timed layer effect.
class LayerEffectAdapter : public LayerEffectTarget {
public:
    // Forwards a timed effect's requests to the viewport. The area comes from layerArea and each
    // frame is presented at once. The transform is written straight into the layer, and
    // presentLayer clears it when the effect ends.
    LayerEffectAdapter(FCLayerViewport& viewport, FCLayerSurface& layer)
        : viewport(viewport)
        , layer(layer)
    {
    }
    FCRect area() override { return viewport.layerArea(layer.number); }
    void setTransform(const LayerTransform* transform) override { layer.transform = transform; }
    void updatePresent(const FCRect& rect) override { viewport.update(rect, 1); }
    void restartTimer() override { timer.elapsed(); }
    void waitUntil(uint32_t milliseconds) override { timer.waitUntil(milliseconds); }

private:
    FCLayerViewport& viewport;
    FCLayerSurface& layer;
    FCTickTimer timer;
};

} // namespace

FCLayerViewport::FCLayerViewport(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height)
    : FCViewport24(parentWindow, x, y, width, height)
    , table()
    , popup(nullptr)
    , mouseX(kNoPosition)
    , mouseY(kNoPosition)
    , allocation()
    , background(nullptr)
    , backgroundShown(1)
    , displayHold(0)
    , firstEvent(nullptr)
    , secondEvent(nullptr)
    , baseLayer(-1)
    , presentationWindow(nullptr)
    , resizeMethod(0)
    , scaledSurface(nullptr)
    , presenter(nullptr)
    , transitionSpeed(0)
    , masks()
    , waiting(-1)
{
    // reset() leaves no layers and sets the dirty clip to the whole back surface, so the first
    // update composes correctly.
    inputEvent.create(1, 0);
    reset();
}

FCLayerViewport::~FCLayerViewport()
{
    // The animation areas end before anything goes: a frame being shown
    // holds the viewport lock and waits for this window's paint, and reads
    // the presentation objects released below.
    stopAnimationAreas();
    delete popup;
    popup = nullptr;
    clearInput();
    // The list is emptied before the slots are reset, so no list still points at a slot being
    // cleared. The masks and their surfaces are freed under the same lock. The event handles are
    // closed last.
    releasePresentation();
    {
        FCLock hold(&lock);
        layerList.clear();
        attachments.clear();
        for (FCLayerSurface& slot : layers)
            slot.reset();
        for (FCLayerMask*& mask : masks) {
            delete mask;
            mask = nullptr;
        }
    }
    if (firstEvent)
        CloseHandle(firstEvent);
    if (secondEvent)
        CloseHandle(secondEvent);
}

int32_t FCLayerViewport::kind() const
{
    return kKind;
}

// Walks every slot, attached or not; an empty list simply does nothing.
void FCLayerViewport::stopAnimationAreas()
{
    // Without the viewport lock: stopping answers the paints a frame asks
    // of this thread until the area's thread has ended.
    for (FCLayerSurface& slot : layers) {
        auto* node = slot.animationAreas.head();
        for (int32_t i = 0; i < slot.animationAreas.count; ++i, node = node->next)
            node->item->stop(false);
    }
}

// Builds a table indexed by layer number. Slots without an allocation bit or not attached get
// nullptr. When shownOnly is set, hidden layers get the empty list: they are still present, but
// none of their links are followed. For example, hidden layer 3 linking to layer 5 does not pull 5
// into drawing.
void FCLayerViewport::linkTable(FCXList<FCLayerLink>* table[kLayers], bool shownOnly)
{
    for (int32_t n = 0; n < kLayers; ++n) {
        FCLayerSurface& slot = layers[n];
        if (!allocation.test(n) || !slot.attached())
            table[n] = nullptr;
        else
            table[n] = shownOnly && !slot.shown ? &g_noLinks : &slot.links;
    }
}

void FCLayerViewport::reset()
{
    FCLock hold(&lock);
    layerList.clear();
    attachments.clear();
    // Only attached slots are cleared; slots that are not attached are already in their reset
    // state.
    for (FCLayerSurface& slot : layers) {
        if (slot.attached())
            slot.reset();
    }
    displayHold = 0;
    background = nullptr;
    backgroundShown = 1;
    baseLayer = -1;
    // Clearing the allocation set and the list together keeps attachedLayer from reaching any old
    // slot.
    dirty.reset(FCRect(0, 0, backSurface.width(), backSurface.height()));
    allocation.clear();
    mouseX = mouseY = kNoPosition;
}

// The caller must hold the viewport lock. A number passes only when it is in range, its allocation
// bit is set and its slot is attached.
FCLayerSurface* FCLayerViewport::attachedLayer(int32_t number)
{
    if (number < 0 || number >= kLayers || !allocation.test(number) || !layers[number].attached())
        return nullptr;
    return &layers[number];
}

FCLayerSurface* FCLayerViewport::layer(int32_t number)
{
    FCLock hold(&lock);
    return attachedLayer(number);
}

// Replaces whatever layer the number held. The old display rectangle is saved before deletion and
// given to placeNewLayer.
FCLayerSurface* FCLayerViewport::createLayer(int32_t number, int32_t tileWidth, int32_t tileHeight, int32_t imageX,
    int32_t imageY, int32_t imageWidth, int32_t imageHeight, int32_t displayX, int32_t displayY, int32_t displayWidth,
    int32_t displayHeight, int32_t sourceX, int32_t sourceY, int32_t colourKey, int32_t opacity, int32_t priority,
    uint32_t flags)
{
    FCLock hold(&lock);
    if (number < 0 || number >= kLayers)
        return nullptr;
    FCLayerSurface& slot = layers[number];
    const FCRect previousDisplay = slot.attached() ? slot.display : FCRect();
    // A present value of 0 composes the removal into the back surface without redrawing the window
    // at once.
    deleteLayerLocked(number, 0);
    // The size is checked after deletion, so a refused size still leaves the slot empty. Widths of
    // 0 or 16385 return null.
    if (imageWidth < 1 || imageHeight < 1 || imageWidth > kMaxImageSide || imageHeight > kMaxImageSide)
        return nullptr;
    const Placement placed = placeNewLayer(NewLayer { number, tileWidth, tileHeight, displayX, displayY, displayWidth,
                                               displayHeight, sourceX, sourceY, priority, flags },
        backSurface.width(), backSurface.height(), previousDisplay);
    const int32_t kind = (flags & kCreateTwentyFour) ? UxLayerSurface::kTwentyFour : UxLayerSurface::kEight;
    // If the image cannot be made, the slot is reset and stays unallocated.
    if (!slot.image.make(kind, imageWidth, imageHeight, &slot)) {
        slot.reset();
        return nullptr;
    }
    slot.tileWidth = tileWidth;
    slot.tileHeight = tileHeight;
    // kKeyFromTopLeft takes the colour of pixel (0, 0) as the key.
    slot.colourKey = colourKey == kKeyFromTopLeft ? static_cast<int32_t>(slot.image.pixel(0, 0)) : colourKey;
    // An opacity of -5 becomes 0, and kMaxLevel + 10 becomes kMaxLevel.
    slot.level = std::clamp<int32_t>(opacity, 0, kMaxLevel);
    // Right and bottom are exclusive: imageX 10 with a width of 20 gives 10 to 30.
    slot.imageRect = FCRect(imageX, imageY, imageX + imageWidth, imageY + imageHeight);
    slot.number = number;
    slot.priority = placed.priority;
    slot.display = placed.display;
    slot.source = placed.source;
    slot.owner = this;
    layerList.insertSorted(&slot, 0, comparePriority);
    allocation.set(number);
    slot.maskIndex = -1;
    // The first mask slot whose inclusive layer range holds the number wins, so where ranges
    // overlap the lower slot index is chosen. A mask set later leaves layers already created with
    // the index found here.
    if (!(flags & kCreateNoMask)) {
        for (int32_t i = 0; i < kMaskSlots; ++i) {
            if (masks[i] && number >= masks[i]->firstLayer && number <= masks[i]->lastLayer) {
                slot.maskIndex = i;
                break;
            }
        }
    }
    return &slot;
}

void FCLayerViewport::deleteLayer(int32_t number, int32_t present)
{
    FCLock hold(&lock);
    deleteLayerLocked(number, present);
}

// The area and the shown state are read before reset() clears the display rectangle and the links
// that areaLocked depends on.
void FCLayerViewport::deleteLayerLocked(int32_t number, int32_t present)
{
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot)
        return;
    const FCRect area = areaLocked(*slot);
    const bool wasShown = slot->shown != 0;
    deleteAttachments(number);
    auto* node = layerList.findItem(slot);
    if (layerList.isValidNode(node))
        layerList.removeNode(node, true);
    slot->reset();
    // Other layers' links to it go with it.
    auto* linker = layerList.head();
    // The count is taken once and the next node is read before a removal, so unlinking does not
    // break the walk.
    for (int32_t i = 0; i < layerList.count; ++i, linker = linker->next) {
        FCXList<FCLayerLink>& links = linker->item->links;
        auto* node = links.head();
        for (int32_t k = 0, count = links.count; k < count; ++k) {
            auto* next = node->next;
            if (node->item->number == number)
                links.removeNode(node, true);
            node = next;
        }
    }
    // A hidden layer left nothing on the picture, so nothing is redrawn for it.
    if (wasShown)
        updateLocked(area, present);
    allocation.reset(number);
}

// A number of -1 stands for the background and only marks it shown. The opacity applies only when
// a hidden layer is shown; a negative value keeps its present level.
void FCLayerViewport::showLayer(int32_t number, int32_t effect, int32_t opacity)
{
    FCLock hold(&lock);
    if (number == -1) {
        backgroundShown = 1;
        return;
    }
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot)
        return;
    if (!slot->shown && opacity >= 0 && validLevel(opacity))
        setOpacityLocked(*slot, opacity);
    slot->shown = 1;
    if (effect != kNoEffect)
        presentLayer(number, effect);
}

// A layer that is already hidden returns without a redraw.
void FCLayerViewport::hideLayer(int32_t number, int32_t present)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot || !slot->shown)
        return;
    slot->shown = 0;
    updateLocked(areaLocked(*slot), present);
}

void FCLayerViewport::setOpacity(int32_t number, int32_t level)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (slot && validLevel(level))
        setOpacityLocked(*slot, level);
}

// Sets the level on every layer reached through same-opacity links, hidden ones included, since
// the table is built with shownOnly false. Layers flagged force-transparent get 0 instead.
void FCLayerViewport::setOpacityLocked(FCLayerSurface& slot, int32_t level)
{
    struct Setting {
        FCLayerViewport* viewport;
        int32_t level;
    } setting { this, level };
    FCXList<FCLayerLink>* table[kLayers];
    linkTable(table, false);
    LinkSet seen;
    seen.clear();
    // Each layer of the group once, however its links run.
    walkLinks(
        table, slot.number, FCLayerLink::kSameOpacity, seen, true,
        [](void* context, int32_t number) {
            auto& setting = *static_cast<Setting*>(context);
            FCLayerSurface& layer = setting.viewport->layers[number];
            layer.level = (layer.flags & FCLayerSurface::kFlagForceTransparent) ? 0 : setting.level;
        },
        &setting);
}

// Holds the viewport lock for the whole fade. While the display is held, the layer jumps to the
// final level. Otherwise every level from fadeLevels is composed and shown, with a pause of
// interval milliseconds between levels but none after the last. A step below 1 is ignored.
void FCLayerViewport::fadeLayer(int32_t number, int32_t from, int32_t to, int32_t step, uint32_t interval)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot || !validLevel(from) || !validLevel(to) || step < 1)
        return;
    if (displayHold < 0) {
        setOpacityLocked(*slot, to);
        updateLocked(areaLocked(*slot), 1);
        return;
    }
    FCTickTimer timer;
    timer.elapsed();
    for (int32_t level : fadeLevels(from, to, step)) {
        setOpacityLocked(*slot, level);
        updateLocked(areaLocked(*slot), 1);
        if (level != to)
            timer.waitUntil(interval);
    }
}

// Fades from the layer's current level up to kMaxLevel.
void FCLayerViewport::fadeIn(int32_t number, int32_t step, uint32_t interval)
{
    FCLock hold(&lock);
    if (FCLayerSurface* slot = attachedLayer(number))
        fadeLayer(number, slot->level, kMaxLevel, step, interval);
}

void FCLayerViewport::update(const FCRect& rect, int32_t present)
{
    FCLock hold(&lock);
    updateLocked(rect, present);
}

// Adds the rectangle to the dirty set, then composes. A held display keeps the rectangle dirty
// until releaseDisplay.
void FCLayerViewport::updateLocked(const FCRect& rect, int32_t present)
{
    dirty.add(rect);
    compose(present);
    if (FCLayerViewportProbe* probe = g_probe.load())
        probe->updated(*this, rect, present);
}

void FCLayerViewport::setProbe(FCLayerViewportProbe* probe)
{
    g_probe.store(probe);
}

// A number of -1 redraws the whole back surface.
void FCLayerViewport::updateLayer(int32_t number, int32_t present)
{
    FCLock hold(&lock);
    if (number == -1) {
        updateLocked(FCRect(0, 0, backSurface.width(), backSurface.height()), present);
        return;
    }
    if (FCLayerSurface* slot = attachedLayer(number))
        updateLocked(areaLocked(*slot), present);
}

FCRect FCLayerViewport::layerArea(int32_t number)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    return slot ? areaLocked(*slot) : FCRect();
}

// Gives the union of the extents of the layer and every layer reached through draw-together links.
// Transformed layers use their transformed extent, and extrasArea may widen each extent. For
// example, (0,0,100,100) linked to (50,50,200,120) gives (0,0,200,120) when no extras are added. A
// layer that is not in the table is measured alone.
FCRect FCLayerViewport::areaLocked(const FCLayerSurface& slot)
{
    struct Measure {
        FCLayerViewport* viewport;
        FCRect area;
    } measure { this, FCRect() };
    auto own = [](FCLayerViewport& viewport, FCLayerSurface& layer) {
        const FCRect area = layer.transform ? transformedExtent(layer.display, *layer.transform) : layer.display;
        return viewport.extrasArea(layer, area);
    };
    FCXList<FCLayerLink>* table[kLayers];
    linkTable(table, false);
    if (slot.number < 0 || slot.number >= kLayers || !table[slot.number])
        return own(*this, const_cast<FCLayerSurface&>(slot));
    LinkSet seen;
    seen.clear();
    // Each layer of the group once, however its links run.
    walkLinks(
        table, slot.number, FCLayerLink::kDrawTogether, seen, false,
        [](void* context, int32_t number) {
            auto& measure = *static_cast<Measure*>(context);
            FCLayerSurface& layer = measure.viewport->layers[number];
            const FCRect area = layer.transform ? transformedExtent(layer.display, *layer.transform) : layer.display;
            measure.area = unite(measure.area, measure.viewport->extrasArea(layer, area));
        },
        &measure);
    return measure.area;
}

void FCLayerViewport::presentLayer(int32_t number, int32_t effect)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot)
        return;
    // Chooses a case by effect number. Slides without a colour key move the layer itself. Keyed
    // slides and the other listed ranges run a timed layer effect, with extra values only for 60
    // to 63. Every other number runs a screen transition over the layer's area.
    const bool slide = effect >= 30 && effect <= 37;
    if (effect == 9) {
        fadeIn(number, 2, 100);
    } else if (slide && slot->colourKey == kNoColourKey) {
        slideIn(*slot, effect);
    } else if (slide || (effect >= 26 && effect <= 29) || (effect >= 60 && effect <= 63)) {
        LayerEffectAdapter target(*this, *slot);
        const bool turning = effect >= 60;
        runLayerEffect(target, effect, transitionSpeed, turning ? 10 : 0, 0, turning ? 50 : 0);
        // The effect leaves its last transform on the layer, so it is cleared here.
        slot->transform = nullptr;
    } else {
        transition(areaLocked(*slot), effect);
    }
}

// Runs 8 steps about 10 ms apart. Each redraw covers the union of the previous and the new
// display, so the part the layer leaves is repainted. The original rectangles are restored
// afterwards without another update.
void FCLayerViewport::slideIn(FCLayerSurface& slot, int32_t effect)
{
    const FCRect display = slot.display, source = slot.source;
    FCTickTimer timer;
    for (int32_t step = 1; step <= 8; ++step) {
        timer.elapsed();
        const FCRect before = slot.display;
        FCRect shownDisplay, shownSource;
        slideInStep(effect, display, source, step, shownDisplay, shownSource);
        slot.display = shownDisplay;
        slot.source = shownSource;
        updateLocked(unite(before, shownDisplay), 1);
        timer.waitUntil(10);
    }
    slot.display = display;
    slot.source = source;
}

void FCLayerViewport::transition(const FCRect& rect, int32_t effect)
{
    FCLock hold(&lock);
    // Only the viewport can change on the screen; a huge rectangle would
    // otherwise give a reveal billions of cells.
    const FCRect area = intersection(rect, FCRect(0, 0, backSurface.width(), backSurface.height()));
    if (isEmpty(area))
        return;
    // Present 0 composes the new picture without showing it, so the transition can reveal it onto
    // the screen.
    updateLocked(area, 0);
    if (displayHold < 0 || !isLive())
        return;
    WindowTransitionScreen screen(hwndOf(handle));
    runScreenTransition(screen, area, effect, random);
}

// The layer keeps its width and height. addClamped keeps the edges from overflowing when x or y is
// near the int32_t limit. A hidden layer only moves.
void FCLayerViewport::moveLayer(int32_t number, int32_t x, int32_t y, int32_t present)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot)
        return;
    const FCRect before = areaLocked(*slot);
    slot->display = FCRect(x, y, addClamped(x, slot->display.width()), addClamped(y, slot->display.height()));
    if (!slot->shown)
        return;
    // The old area is added as well, so the ground the layer uncovers is redrawn.
    dirty.add(before);
    updateLocked(areaLocked(*slot), present);
}

// Links run one way, from number to linked. A mask of 0 removes an existing link, an existing link
// gets the new mask, and a link is never added twice.
void FCLayerViewport::linkLayer(int32_t number, int32_t linked, uint32_t mask)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    // Links join attached layers only; deleting either one ends the link.
    if (!slot || linked == number || (mask && !attachedLayer(linked)))
        return;
    auto* node = slot->links.head();
    for (int32_t i = 0; i < slot->links.count; ++i, node = node->next) {
        if (node->item->number == linked) {
            if (mask)
                node->item->mask = mask;
            else
                slot->links.removeNode(node, true);
            return;
        }
    }
    if (mask)
        slot->links.addTail(new FCLayerLink(linked, mask), 1);
}

// Takes ownership of the mask surface: it is freed when the slot number is out of range, and the
// old mask in the slot is freed when it is replaced.
void FCLayerViewport::setMask(int32_t slot, FCVSurface* mask, int32_t firstLayer, int32_t lastLayer)
{
    FCLock hold(&lock);
    if (slot < 0 || slot >= kMaskSlots) {
        delete mask;
        return;
    }
    delete masks[slot];
    masks[slot] = mask ? new FCLayerMask(mask, firstLayer, lastLayer) : nullptr;
}

// The surface is not owned. The offset is kept in the left and top of the rectangle.
void FCLayerViewport::setBackground(FCVSurface24* surface, int32_t sourceX, int32_t sourceY)
{
    FCLock hold(&lock);
    background = surface;
    backgroundOffset = FCRect(sourceX, sourceY, sourceX, sourceY);
}

// A negative counter means the display is held, and holds nest. For example, two holds give -2.
void FCLayerViewport::holdDisplay()
{
    FCLock hold(&lock);
    --displayHold;
}

// Only a held display counts back up, so an extra release never makes the counter positive. From
// -2, the first release gives -1 and the second gives 0, which composes.
void FCLayerViewport::releaseDisplay(int32_t present)
{
    FCLock hold(&lock);
    if (displayHold < 0 && ++displayHold == 0)
        compose(present);
}

// Walks from the tail of the sorted list and returns the first layer that coverage test says fills
// the viewport, or -1 if none does. Compose then skips layers numbered below it and does not paint
// the background.
int32_t FCLayerViewport::findBaseLayer()
{
    const int32_t width = backSurface.width(), height = backSurface.height();
    auto* node = layerList.tail;
    for (int32_t i = 0; i < layerList.count; ++i, node = node->previous) {
        const FCLayerSurface& slot = *node->item;
        // A layer turning or shrinking through an effect covers nothing for sure.
        if (slot.transform)
            continue;
        const bool alphaInUse = slot.alternateImage ? slot.alternateImage->hasAlpha() : slot.image.hasAlpha();
        const BaseCandidate candidate { slot.number, slot.shown != 0, slot.level, slot.colourKey, alphaInUse,
            slot.maskIndex, slot.display };
        if (coversViewport(candidate, width, height))
            return slot.number;
    }
    return -1;
}

void FCLayerViewport::compose(int32_t present)
{
    FCLock hold(&lock);
    // The dirty lock is held as well, so no rectangle is added or cleared while the list is
    // walked.
    FCLock holdDirty(&dirty.lock);
    if (displayHold < 0 || dirty.empty())
        return;
    baseLayer = findBaseLayer();
    // A shown layer draws the layers it links for drawing right after it;
    // every layer is drawn once, in its own place when no drawn layer took
    // it first.
    FCXList<FCLayerLink>* table[kLayers];
    linkTable(table, true);
    struct Drawing {
        FCLayerViewport* viewport;
        FCRect clip;
    } drawing { this, FCRect() };
    LinkSet drawn;
    const FCRect bounds(0, 0, backSurface.width(), backSurface.height());
    auto* rectNode = dirty.list.head();
    for (int32_t r = 0; r < dirty.list.count; ++r, rectNode = rectNode->next) {
        const FCRect area = intersection(*rectNode->item, bounds);
        if (isEmpty(area))
            continue;
        if (baseLayer == -1) {
            // Without a background (or where it ends) the picture is black,
            // never what a deleted layer left behind.
            const FCRect read = shiftedRect(area, backgroundOffset.left, backgroundOffset.top);
            // The black fill runs first whenever the background does not cover the whole read
            // area, so the parts it does not reach stay black.
            const bool backgroundCovers = background && backgroundShown
                && contains(FCRect(0, 0, background->width(), background->height()), read)
                && read.width() == area.width() && read.height() == area.height();
            if (!backgroundCovers)
                backSurface.fill(0, &area);
            if (background && backgroundShown && read.width() == area.width() && read.height() == area.height()) {
                background->blend(backSurface, area.left, area.top, read.left, read.top, area.width(), area.height());
                if (FCLayerViewportProbe* probe = g_probe.load())
                    probe->backgroundCopied(*this, area);
            }
        }
        drawing.clip = area;
        // The drawn set is cleared for each rectangle, so each layer is drawn once per dirty
        // rectangle.
        drawn.clear();
        auto* node = layerList.head();
        for (int32_t i = 0; i < layerList.count; ++i, node = node->next) {
            FCLayerSurface& slot = *node->item;
            if (slot.number < baseLayer || drawn.test(slot.number))
                continue;
            walkLinks(
                table, slot.number, FCLayerLink::kDrawTogether, drawn, false,
                [](void* context, int32_t number) {
                    auto& drawing = *static_cast<Drawing*>(context);
                    drawing.viewport->drawLayer(drawing.viewport->layers[number], drawing.clip);
                },
                &drawing);
        }
    }
    magnify();
    // When the presentation is smaller, the whole picture is redrawn however small the dirty area
    // is.
    if (presentationSmaller()) {
        // The whole picture is scaled down at once.
        if (present)
            redrawNow(bounds);
    } else if (present) {
        rectNode = dirty.list.head();
        for (int32_t r = 0; r < dirty.list.count; ++r, rectNode = rectNode->next)
            redrawNow(*rectNode->item);
    }
    // Cleared only after drawing, under the dirty lock that is still held.
    clearDirty(DirtyRects { dirty.flags, dirty.clip, dirty.list, dirty.bounds });
}

// An alternate image replaces the slot's image and turns off the 8-bit path. At level 0 with no
// mask, the image is skipped, but overlays and attachments are still drawn.
void FCLayerViewport::drawLayer(FCLayerSurface& slot, const FCRect& clip)
{
    if (!slot.shown)
        return;
    FCVSurface* mask = slot.maskIndex >= 0 && slot.maskIndex < kMaskSlots && masks[slot.maskIndex]
        ? masks[slot.maskIndex]->surface
        : nullptr;
    FCVSurface24* image = slot.alternateImage ? slot.alternateImage : slot.image.surface24();
    FCVSurface* eight = slot.alternateImage ? nullptr : slot.image.surface8();
    const bool withOverlays = !slot.overlays.empty();
    // What every drawing of the slot's own image shares, 24-bit or 8-bit.
    auto slotDraw = [&]() {
        LayerDraw draw {};
        if (mask && mask->bits)
            draw.mask = planeOf(*mask);
        draw.display = slot.display;
        draw.source = slot.source;
        draw.tileWidth = slot.tileWidth;
        draw.tileHeight = slot.tileHeight;
        draw.wrapFlags = slot.scroll.flags & (kWrapHorizontal | kWrapVertical);
        draw.level = slot.level;
        draw.colourKey = slot.colourKey;
        return draw;
    };
    if (withOverlays)
        slot.overlays.drawUnder(
            backSurface, slot.display.left, slot.display.top, slot.level, clip, 0, mask, slot.level);
    if (slot.level > 0 || mask) {
        if (image && image->bits && slot.transform) {
            const FCRect area = intersection(clip, transformedExtent(slot.display, *slot.transform));
            if (!isEmpty(area)) {
                const bool withAlpha = image->hasAlpha();
                drawTransformed(backSurface.topRow(), -static_cast<ptrdiff_t>(backSurface.stride()), area,
                    image->topRow(), -static_cast<ptrdiff_t>(image->stride()), image->width(), image->height(),
                    withAlpha ? image->alpha->topRow() : nullptr,
                    withAlpha ? -static_cast<ptrdiff_t>(image->alpha->stride()) : 0, slot.display, slot.source,
                    *slot.transform);
            }
        } else if (image && image->bits) {
            // GdiFlush finishes batched GDI drawing before the pixel bits are touched directly.
            GdiFlush();
            const bool withAlpha = image->hasAlpha();
            LayerDraw draw = slotDraw();
            draw.image = planeOf(*image);
            if (withAlpha)
                draw.alpha = planeOf(*image->alpha);
            LayerCompositing::drawLayer(planeOf(backSurface), clip, draw);
        } else if (eight && eight->bits && eight->colorTable()) {
            // 8-bit images by the same rules: their table colours at the
            // level, the key an index, the alpha plane on the 17 levels.
            GdiFlush();
            LayerDraw draw = slotDraw();
            draw.image = planeOf(*eight);
            if (eight->alphaInUse() && eight->alpha && eight->alpha->bits)
                draw.alpha = planeOf(*eight->alpha);
            draw.colourTable = eight->colorTable();
            LayerCompositing::drawLayer(planeOf(backSurface), clip, draw);
        }
        // Records the last drawn rectangles only when the image step ran.
        slot.lastDestination = slot.display;
        slot.lastSource = slot.source;
    }
    if (withOverlays)
        slot.overlays.drawOver(backSurface, slot.display.left, slot.display.top, slot.level, clip, 0, mask, slot.level);
    drawAttachments(slot, clip);
}

// RDW_UPDATENOW paints before it returns, so onPaint runs inside this call.
void FCLayerViewport::redrawNow(const FCRect& rect)
{
    if (!isLive())
        return;
    RECT area { rect.left, rect.top, rect.right, rect.bottom };
    RedrawWindow(hwndOf(handle), &area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// --- Window side ---

void FCLayerViewport::onPaint(tagPAINTSTRUCT* paint)
{
    // Never the viewport lock: the scenario thread holds it while it waits
    // for this paint.
    paintPicture(paint);
}

FCLResult FCLayerViewport::onUserMessage(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    HWND self = hwndOf(handle);
    // Capture goes to the presentation window while it is live, and to this window otherwise.
    HWND shower = presentationWindow && presentationWindow->isLive() ? hwndOf(presentationWindow->handle) : self;
    switch (message) {
    case 0x04C8:
        if (GetCapture() != shower)
            SetCapture(shower);
        return 0;
    case 0x04C9:
        if (GetCapture() == self || GetCapture() == shower)
            ReleaseCapture();
        return 0;
    case 0x04CA:
    case 0x04CB:
    case 0x04CE:
        return inputMessage(message, wParam, lParam);
    case 0x04CD:
        // The active window is written through wParam only when wParam is not null.
        if (wParam)
            *reinterpret_cast<HWND*>(wParam) = GetActiveWindow();
        return 0;
    case 0x04D1:
        // Only a wParam of 1 acts; ShowCursor then shows or hides the cursor according to whether
        // lParam is nonzero.
        if (wParam == 1)
            ShowCursor(lParam != 0);
        return 0;
    default:
        return FCViewport24::onUserMessage(message, wParam, lParam);
    }
}

namespace {

// Takes the text of a private clipboard format, or puts one there.
bool clipboardText(HWND owner, const char* formatName, FCString* read, const FCString* write)
{
    // Reading is chosen when both read and write are given.
    UINT format = RegisterClipboardFormatA(formatName);
    if (!format || !OpenClipboard(owner))
        return false;
    bool done = false;
    if (read) {
        HANDLE data = GetClipboardData(format);
        if (const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
            SIZE_T size = GlobalSize(data);
            // strnlen is bounded by the block size, so text without a terminator is not read past
            // the block.
            read->assign(text, static_cast<int32_t>(strnlen(text, size)), FCString::kDefaultBlockSize);
            GlobalUnlock(data);
            done = true;
        }
    } else if (write) {
        const size_t length = static_cast<size_t>(write->length());
        // One extra byte holds the terminator. Once SetClipboardData succeeds the clipboard owns
        // the block; on failure it is freed here.
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, length + 1);
        if (char* text = data ? static_cast<char*>(GlobalLock(data)) : nullptr) {
            std::memcpy(text, write->text(), length);
            text[length] = 0;
            GlobalUnlock(data);
            EmptyClipboard();
            done = SetClipboardData(format, data) != nullptr;
        }
        if (!done && data)
            GlobalFree(data);
    }
    CloseClipboard();
    return done;
}

} // namespace

FCLResult FCLayerViewport::onAppMessage(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    switch (message) {
    case 0x8001:
        // Returns the address of the back surface as the result.
        return reinterpret_cast<FCLResult>(&backSurface);
    case 0x8002:
        if (presentationWindow && presentationWindow->isLive())
            return movePointer(lParam);
        return FCViewport24::onAppMessage(message, wParam, lParam);
    case kMessageApplyDisplayMode:
        return applyDisplayModeMessage(lParam);
    case 0x8012:
    case 0x8017:
        // The layout editor's text for this window.
        return clipboardText(hwndOf(handle), "CgPaletteLocalText", &text, nullptr) ? 1 : 0;
    case 0x8018:
        return clipboardText(hwndOf(handle), "CorvaneSendResident", nullptr, &text) ? 1 : 0;
    default:
        return FCViewport24::onAppMessage(message, wParam, lParam);
    }
}

int32_t FCLayerViewport::createAndShow(int32_t command)
{
    return FCViewport24::createAndShow(command);
}

void FCLayerViewport::onFinished(int32_t value)
{
    // Compares the low 16 bits only. A match sets bit 0x10000 and posts nothing: waiting 0x0005
    // with value 0x30005 becomes 0x10005. Otherwise a WM_LBUTTONDOWN is posted with wParam -1 and
    // the low 16 bits as lParam.
    if (waiting != -1 && (waiting & 0xFFFF) == (value & 0xFFFF)) {
        waiting |= 0x10000;
        return;
    }
    if (isLive())
        postMessage(WM_LBUTTONDOWN, static_cast<FCWParam>(-1), value & 0xFFFF);
}

namespace {

// The mode is copied in and out under this lock, so make reads a whole record.
FCCriticalSection g_gameModeLock;
FCDisplayMode g_gameMode {};

} // namespace

void FCLayerViewport::setGameDisplayMode(const FCDisplayMode& record)
{
    FCLock lock(&g_gameModeLock);
    g_gameMode = record;
}

// Refuses sizes outside 1 to kMaxImageSide. A back surface with no bits, or a window that fails to
// create, deletes the viewport and returns null. A show value of 0 becomes SW_SHOW.
FCVWin* FCLayerViewport::make(const FCWindowRequest& request, FCOasys& manager)
{
    const int32_t width = request.right - request.left, height = request.bottom - request.top;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    FCWindowHandle parentWindow = request.parent ? request.parent->handle : manager.owner.handle;
    auto* viewport = new FCLayerViewport(parentWindow, request.left, request.top, width, height);
    if (!viewport->backSurface.bits
        || !viewport->createAndShow(request.values[0] ? static_cast<int32_t>(request.values[0]) : SW_SHOW)) {
        delete viewport;
        return nullptr;
    }
    FCDisplayMode mode {};
    {
        FCLock lock(&g_gameModeLock);
        mode = g_gameMode;
    }
    // When the mode scales into the window and a presentation window results, that window is sized
    // to the parent's client area, provided the area is not empty.
    if ((mode.flags & FCDisplayMode::kScaleInWindow) && parentWindow
        && viewport->applyDisplayMode(parentWindow, 0, mode) != kResizeNone && viewport->presentationWindow) {
        RECT client {};
        GetClientRect(reinterpret_cast<HWND>(parentWindow), &client);
        if (client.right > 0 && client.bottom > 0)
            SetWindowPos(reinterpret_cast<HWND>(viewport->presentationWindow->handle), nullptr, 0, 0, client.right,
                client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return viewport;
}
