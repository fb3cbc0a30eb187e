/*
 * Runs frame animations inside a rectangle of a layer. Each area holds script-driven sequences
 * that pick frame indices, a strip of film frames, an optional backup of the pixels beneath, and
 * child areas that tick after it. start takes the backup and launches a thread running run, which
 * calls tick once per frame (or the installed pacing hook) until tick returns false. tick takes
 * the viewport lock, draws each entry's frame into the layer image under the area's own lock, then
 * releases that lock and asks the viewport to repaint the dirty rectangle. stop sets stopRequested
 * and waits for the thread; after a normal end, finish tells a notify target or posts a space key
 * to the viewport's parent window.
 */
#include "layer/FCAnimationArea.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/Diagnostic.h"
#include "layer/AnimationFrames.h"
#include "layer/FCLayerViewport.h"
#include "layer/LayerCompositing.h"
#include "surface/FCVSurface.h"
#include "surface/FCVSurface24.h"
#include "surface/PixelBlend.h"

using namespace LayerCompositing;

namespace {

// Process-wide pacing hook shared by every area. When it is null, run waits out kFrameInterval on
// the area's own timer instead.
std::atomic<FCAnimationArea::Pacing> g_pacing { nullptr };

// The viewport lock, unless the area is asked to stop first: whoever stops
// an area may hold that lock while it waits for the thread (a layer deleted
// with its areas).
bool enterUnlessStopping(FCCriticalSection& section, const int32_t& stopRequested)
{
    // The caller counts as a waiter for the whole wait and the hold. Every true return must be
    // paired with leave, which removes the count again.
    section.waiters.fetch_add(1);
    auto* system = reinterpret_cast<CRITICAL_SECTION*>(&section.section);
    // Polled with TryEnterCriticalSection and a short sleep instead of a blocking enter. A stop
    // requested during the wait is then seen on the next poll, and the thread returns without the
    // lock.
    while (!TryEnterCriticalSection(system)) {
        // Read through a volatile reference, so each poll reloads the flag that stop sets on
        // another thread.
        if (static_cast<const volatile int32_t&>(stopRequested)) {
            section.waiters.fetch_sub(1);
            return false;
        }
        Sleep(1);
    }
    return true;
}

// Pairs with a true return from enterUnlessStopping: it drops the waiter count that function
// added, then releases the lock.
void leave(FCCriticalSection& section)
{
    section.waiters.fetch_sub(1);
    section.leave();
}

// Copies a rectangle between two holders of the same kind, pixels as they
// are (no blending, no key).
void copyPixels(UxLayerSurface& to, int32_t dx, int32_t dy, const UxLayerSurface& from, int32_t sx, int32_t sy,
    int32_t w, int32_t h)
{
    // When the two holders are of different kinds, neither branch matches and nothing is copied.
    if (from.kind == UxLayerSurface::kTwentyFour && to.kind == UxLayerSurface::kTwentyFour) {
        FCVSurface24& source = *from.surface24();
        FCVSurface24& target = *to.surface24();
        // Flushes the calling thread's batched GDI calls before the 24-bit pixels are read and
        // written directly.
        GdiFlush();
        // The strides are negated because each next row lies at a lower address, with the top row
        // highest in memory (the same layout the texture upload reads through topRow). Each pixel
        // is 4 bytes.
        PixelBlend::copyRows(target.pixelAt(dx, dy), -ptrdiff_t(target.stride()), source.pixelAt(sx, sy),
            -ptrdiff_t(source.stride()), w, h, 4);
    } else if (from.kind == UxLayerSurface::kEight && to.kind == UxLayerSurface::kEight) {
        FCVSurface& target = *to.surface8();
        from.surface8()->copy8(target, dx, dy, sx, sy, w, h, -2);
    }
}

} // namespace

// --- FCAnimationSequence ---

FCAnimationSequence::FCAnimationSequence()
    : script()
    , text(nullptr)
{
    // Starts with an empty script, so the sequence can be stepped before a real script is loaded.
    load("", false);
}

FCAnimationSequence::~FCAnimationSequence()
{
    delete[] text;
}

// The new copy is loaded into the script before the previous copy is deleted. Both steps run under
// the lock that step also takes, so a step on the animation thread never falls between them.
void FCAnimationSequence::load(const char* script_, bool stopAtEnd)
{
    FCLock hold(&lock);
    // A null script is treated as an empty one.
    const size_t length = script_ ? std::strlen(script_) : 0;
    char* copy = new char[length + 1];
    if (length)
        std::memcpy(copy, script_, length);
    copy[length] = 0;
    script.load(copy, stopAtEnd);
    delete[] text;
    text = copy;
}

// Serialised with load. drawFrames reads the result as a frame index when it is at least 0, as
// kStoppedAtEnd, or otherwise as no frame.
int32_t FCAnimationSequence::step(bool restart)
{
    FCLock hold(&lock);
    return script.step(restart);
}

// --- UxAnimationSurface ---

UxAnimationSurface::UxAnimationSurface()
    : frameCount(0)
    , frames(nullptr)
{
}

UxAnimationSurface::~UxAnimationSurface()
{
    delete[] frames;
}

// Cuts picture into count film frames. When count is below 1 or the first frame is narrower than
// one pixel, no frames are kept, and frame() then returns empty rectangles.
void UxAnimationSurface::split(int32_t count)
{
    delete[] frames;
    frames = nullptr;
    frameCount = 0;
    if (count < 1 || AnimationFrames::filmFrame(0, count, picture.width(), picture.height()).width() < 1)
        return;
    frames = new FCRect[size_t(count)];
    for (int32_t i = 0; i < count; ++i)
        frames[i] = AnimationFrames::filmFrame(i, count, picture.width(), picture.height());
    frameCount = count;
}

FCRect UxAnimationSurface::frame(int32_t index) const
{
    // An index out of range, or any index when split kept no frames, gives an empty rectangle.
    return index >= 0 && index < frameCount ? frames[index] : FCRect();
}

FCAnimationNotify::~FCAnimationNotify() = default;

// --- FCAnimationEntry ---

FCAnimationEntry::FCAnimationEntry()
    : sequence(nullptr)
    , offsetX(0)
    , offsetY(0)
    , restoreBackground(0)
    , restart(0)
    , frameSource(0)
{
}

FCAnimationEntry::~FCAnimationEntry()
{
    // The entry owns the sequence that addSequence made for it.
    delete sequence;
}

// --- FCAnimationArea ---

FCAnimationArea::FCAnimationArea(FCLayerViewport* targetViewport, FCLayerSurface* layerSurface, int32_t ax, int32_t ay,
    int32_t width, int32_t height)
    : target(targetViewport)
    , layer(layerSurface)
    , backup(nullptr)
    , x(ax)
    , y(ay)
    , rect(ax, ay, int32_t(std::min<int64_t>(INT32_MAX, int64_t(ax) + std::max(width, 0))),
          int32_t(std::min<int64_t>(INT32_MAX, int64_t(ay) + std::max(height, 0))))
    , frames(nullptr)
    , stopRequested(0)
    , paused(0)
    , notifyAtEnd(0)
    , notifyValue(0)
    , notifyTarget(nullptr)
{
}

FCAnimationArea::~FCAnimationArea()
{
    // The thread is stopped first, because it reads the lists and the backup that are freed next.
    stop(false);
    children.clear();
    entries.clear();
    delete backup;
}

// Returns null, and makes nothing, when the viewport has no layer of that number. The viewport
// lock is taken before the layer's lock, and the new area is appended to the layer's list.
FCAnimationArea* FCAnimationArea::attach(
    FCLayerViewport& viewport, int32_t number, int32_t ax, int32_t ay, int32_t width, int32_t height)
{
    FCLock hold(&viewport.lock);
    FCLayerSurface* slot = viewport.layer(number);
    if (!slot)
        return nullptr;
    auto* area = new FCAnimationArea(&viewport, slot, ax, ay, width, height);
    FCLock holdLayer(&slot->layerLock);
    slot->animationAreas.addTail(area, 1);
    return area;
}

FCAnimationSequence* FCAnimationArea::addSequence(
    const char* script, bool stopAtEnd, int32_t offsetX, int32_t offsetY, bool restoreBackground, bool restart)
{
    // drawFrames holds the same lock, so an entry is appended between frames and never while the
    // entries are walked. The returned sequence remains owned by its entry.
    FCLock hold(&lock);
    auto* entry = new FCAnimationEntry();
    entry->sequence = new FCAnimationSequence();
    entry->sequence->load(script, stopAtEnd);
    entry->offsetX = offsetX;
    entry->offsetY = offsetY;
    entry->restoreBackground = restoreBackground ? 1 : 0;
    entry->restart = restart ? 1 : 0;
    entries.addTail(entry, 1);
    return entry->sequence;
}

void FCAnimationArea::addChild(FCAnimationArea* child)
{
    // Null and the area itself are ignored. A child ticks from its parent's tickLocked, after the
    // parent's lock is released.
    FCLock hold(&lock);
    if (child && child != this)
        children.addTail(child, 1);
}

void FCAnimationArea::setFrames(UxAnimationSurface* strip)
{
    FCLock hold(&lock);
    frames = strip;
}

// Called from start with the area's lock held. Copies the part of the area that lies inside the
// image to the same offset in the backup, which is sized to the whole area. For example, an area
// at (-10, 5) sized 40x20 over a 100x100 image copies image (0,5)-(30,25) to backup position
// (10,0). Throws NotEnoughMemoryException when the backup cannot be made.
void FCAnimationArea::takeBackup()
{
    if (!layer || layer->image.kind == UxLayerSurface::kEmpty)
        return;
    const FCRect inImage = intersection(rect, FCRect(0, 0, layer->image.width(), layer->image.height()));
    if (isEmpty(inImage))
        return;
    if (!backup) {
        // The backup is of the layer's own kind: an 8-bit copy of a 24-bit
        // layer would bring back other colours.
        auto* made = new (std::nothrow) UxLayerSurface();
        if (!made || !made->make(layer->image.kind, rect.width(), rect.height(), nullptr)) {
            delete made;
            throw NotEnoughMemoryException("FCAnimationArea - backup", kNotEnoughMemoryText);
        }
        backup = made;
    }
    copyPixels(*backup, inImage.left - rect.left, inImage.top - rect.top, layer->image, inImage.left, inImage.top,
        inImage.width(), inImage.height());
}

// Writes the backup back over the same clipped part of the image. Nothing is written when the
// layer's kind no longer matches the backup's kind.
void FCAnimationArea::restore()
{
    FCLock hold(&lock);
    if (!backup || !layer || layer->image.kind != backup->kind)
        return;
    const FCRect inImage = intersection(rect, FCRect(0, 0, layer->image.width(), layer->image.height()));
    if (!isEmpty(inImage))
        copyPixels(layer->image, inImage.left, inImage.top, *backup, inImage.left - rect.left, inImage.top - rect.top,
            inImage.width(), inImage.height());
}

// Returns 1 once the thread runs. Returns 0 with no layer, no entry, a thread already running, or
// an event or thread that cannot be made. stopRequested is cleared before launch, so an earlier
// stop does not end the new thread at once. With a custom procedure, parameter is passed in place
// of this.
int32_t FCAnimationArea::start(bool withBackup, Procedure procedure, void* parameter)
{
    FCLock hold(&lock);
    if (!layer || entries.count == 0 || thread.running())
        return 0;
    if (withBackup)
        takeBackup();
    if (!started.create(1, 0))
        return 0;
    started.reset();
    stopRequested = 0;
    if (!thread.start(procedure ? procedure : &FCAnimationArea::run, procedure ? parameter : this))
        return 0;
    // Waits with the area's lock still held. run sets the event before its first tick, and that
    // tick needs this lock, so the wait ends first.
    started.wait(FCThread::kInfinite);
    return 1;
}

void FCAnimationArea::stop(bool finalRedraw)
{
    // Called from the area's own thread (a notify target deleting the
    // layer), the thread is already on its way out: waiting would never end.
    if (thread.running() && thread.id == GetCurrentThreadId()) {
        stopRequested = 1;
        return;
    }
    // MsgWaitForMultipleObjects returns WAIT_OBJECT_0 + 1 when a sent message is pending.
    // PeekMessageW with PM_QS_SENDMESSAGE delivers it, and the wait then resumes until the thread
    // handle is signalled.
    if (thread.running()) {
        stopRequested = 1;
        // The thread may be showing a frame, which paints through this
        // thread's windows: keep answering sent messages while waiting.
        HANDLE handle = static_cast<HANDLE>(thread.handle);
        while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        // Cleared once the thread has ended, so a later start or tick does not read it as a stop.
        stopRequested = 0;
    }
    // With finalRedraw, one more frame is drawn on the calling thread under the viewport lock.
    if (finalRedraw && target && layer) {
        FCLock holdViewport(&target->lock);
        tickLocked();
    }
}

// Returns whether the animation goes on. It returns false on a stop request, a missing viewport or
// layer, no entries, a stop seen while waiting for the viewport lock, or a sequence or child that
// stopped at its end. A paused area goes on without drawing.
bool FCAnimationArea::tick()
{
    if (stopRequested || !target || !layer || entries.count == 0)
        return false;
    if (paused)
        return true;
    if (!enterUnlessStopping(target->lock, stopRequested))
        return false;
    const bool goesOn = tickLocked();
    leave(target->lock);
    return goesOn;
}

// The caller holds the viewport lock: tick, stop and a parent's tickLocked all call it that way.
bool FCAnimationArea::tickLocked()
{
    FCRect dirty;
    const bool goesOn = drawFrames(dirty);
    // Shown outside the area's lock: showing paints through the window's
    // thread, which may be waiting for that lock in start or addSequence.
    showDirty(dirty);
    // Children tick after the parent's lock is released: each takes its own.
    std::vector<FCAnimationArea*> kids;
    {
        FCLock hold(&lock);
        // A pause set while the frames were drawn keeps the children from ticking on this frame.
        if (paused)
            return true;
        auto* child = children.head();
        // The children are copied out under the lock, so the list may change while they tick.
        for (int32_t i = 0; i < children.count; ++i, child = child->next)
            kids.push_back(child->item);
    }
    bool childrenGoOn = true;
    for (FCAnimationArea* kid : kids)
        childrenGoOn = kid->tickLocked() && childrenGoOn;
    return goesOn && childrenGoOn;
}

// Works in two passes under the area's lock. The first pass steps every sequence and, for entries
// that restore the background, puts the backup back before any frame is drawn, so no restore
// erases another entry's new frame. The second pass draws each frame, clipped by framePiece to the
// area and the image. A sequence that stopped at its end is stepped once more with restart, and
// that frame is drawn, but the area still reports it finished. dirty collects every touched
// rectangle.
bool FCAnimationArea::drawFrames(FCRect& dirty)
{
    FCLock hold(&lock);
    if (!layer || entries.count == 0)
        return false;
    if (paused)
        return true;
    bool finished = false;
    std::vector<int32_t> results;
    results.reserve(size_t(entries.count));
    auto* node = entries.head();
    for (int32_t i = 0; i < entries.count; ++i, node = node->next) {
        const int32_t result = node->item->sequence->step(node->item->restart != 0);
        if (result == AnimationScript::kStoppedAtEnd)
            finished = true;
        // The background is restored only when the step gave a frame and a backup exists.
        if (node->item->restoreBackground && result >= 0 && backup) {
            restore();
            dirty = unite(dirty, rect);
        }
        results.push_back(result);
    }
    node = entries.head();
    for (int32_t i = 0; i < entries.count; ++i, node = node->next) {
        int32_t frame = results[size_t(i)];
        if (frame == AnimationScript::kStoppedAtEnd)
            frame = node->item->sequence->step(true);
        if (frame < 0 || !frames)
            continue;
        const AnimationScript& script = node->item->sequence->script;
        const FCRect picture = frames->frame(frame);
        AnimationFrames::Piece piece;
        // The area's origin plus the entry's and the script's offsets, summed in 64 bits and then
        // narrowed.
        const int32_t px = int32_t(int64_t(x) + node->item->offsetX + script.offsetX);
        const int32_t py = int32_t(int64_t(y) + node->item->offsetY + script.offsetY);
        const FCRect inArea = intersection(rect, FCRect(0, 0, layer->image.width(), layer->image.height()));
        if (!AnimationFrames::framePiece(inArea, px, py, picture, piece))
            continue;
        const int32_t w = piece.target.width(), h = piece.target.height();
        // A layer of another kind gets no pixels, but its piece is still added to dirty.
        if (layer->image.kind == UxLayerSurface::kTwentyFour)
            frames->picture.copyTo(
                *layer->image.surface24(), piece.target.left, piece.target.top, piece.sourceX, piece.sourceY, w, h);
        else if (layer->image.kind == UxLayerSurface::kEight)
            frames->picture.copyTo(static_cast<FCVSurface&>(*layer->image.surface8()), piece.target.left,
                piece.target.top, piece.sourceX, piece.sourceY, w, h);
        dirty = unite(dirty, piece.target);
    }
    return !finished;
}

void FCAnimationArea::showDirty(const FCRect& dirty)
{
    // Nothing is shown for an empty rectangle or for a layer that is not attached.
    if (isEmpty(dirty) || !target || !layer || !layer->attached())
        return;
    // Image coordinates to the viewport's: the display shows the image from
    // the source rectangle's top left.
    const int64_t dx = int64_t(layer->display.left) - layer->source.left;
    // For example, with display.left 100 and source.left 20, image column 30 is shown at viewport
    // column 110.
    const int64_t dy = int64_t(layer->display.top) - layer->source.top;
    target->update(shiftedRect(dirty, dx, dy), 1);
}

void FCAnimationArea::setPacing(Pacing pacing)
{
    g_pacing.store(pacing);
}

// The thread entry. It sets started first so start can return, then ticks until tick returns
// false, paced by the hook or by waiting out kFrameInterval on the timer. finish runs only after a
// normal end, not after an exception.
unsigned LUMIVEX_STDCALL FCAnimationArea::run(void* parameter)
{
    auto& area = *static_cast<FCAnimationArea*>(parameter);
    area.started.set();
    // Nothing may leave a thread's entry point.
    try {
        for (;;) {
            area.timer.elapsed();
            if (!area.tick())
                break;
            if (Pacing pacing = g_pacing.load())
                pacing(area);
            else
                area.timer.waitUntil(kFrameInterval);
        }
        area.finish();
    } catch (...) {
        OutputDebugStringA("FCAnimationArea: a frame failed; the animation ends\n");
    }
    return 0;
}

// Nothing is told when the end came from stop or notifyAtEnd is unset. Otherwise the notify target
// gets notifyValue; with no target, the viewport window's parent gets a space key-down. The
// key-down is posted, so this thread never waits on the window's thread.
void FCAnimationArea::finish()
{
    FCAnimationNotify* notify = nullptr;
    int32_t value = 0;
    HWND parent = nullptr;
    {
        FCLock hold(&lock);
        if (stopRequested || !notifyAtEnd)
            return;
        notify = notifyTarget;
        value = notifyValue;
        if (!notify && target && target->isLive())
            parent = GetParent(reinterpret_cast<HWND>(target->handle));
    }
    // Told after the area's lock is released: the target may take the
    // viewport lock, or delete the layer and with it this area, which must
    // not be touched afterwards.
    if (notify)
        notify->animationEnded(value);
    else if (parent)
        PostMessageW(parent, WM_KEYDOWN, VK_SPACE, 0);
}
