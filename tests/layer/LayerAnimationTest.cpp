#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "layer/FCLayerViewport.h"
#include "layer/UxSpriteManager.h"
#include "support/ContractLayout.h"
#include "support/Watchdog_win32.h"
#include "surface/FCVSurface24.h"

// Overlays, sprites and animation areas of a layer viewport in a real
// window owned by the test's thread. An animation's frames are looked at
// through the area's pacing seam, each against the picture the test builds
// from the script by hand.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_SIZE_IS(FCOverlaySurface, 256);
LUMIVEX_MEMBER_AT(FCOverlaySurface, identifier, 4);
LUMIVEX_MEMBER_AT(FCOverlaySurface, priority, 8);
LUMIVEX_MEMBER_AT(FCOverlaySurface, picture, 12);
LUMIVEX_MEMBER_AT(FCOverlaySurface, word, 16);
LUMIVEX_MEMBER_AT(FCOverlaySurface, area, 20);
LUMIVEX_MEMBER_AT(FCOverlaySurface, level, 224);
LUMIVEX_MEMBER_AT(FCOverlaySurface, lastLevel, 248);
LUMIVEX_MEMBER_AT(FCOverlaySurface, flags, 252);
LUMIVEX_MEMBER_AT(UxAreaData, duration, 4);
LUMIVEX_MEMBER_AT(UxAreaData, curve, 8);
LUMIVEX_MEMBER_AT(UxAreaData, destination, 12);
LUMIVEX_MEMBER_AT(UxAreaData, destinationStart, 32);
LUMIVEX_MEMBER_AT(UxAreaData, destinationEnd, 52);
LUMIVEX_MEMBER_AT(UxAreaData, source, 72);
LUMIVEX_MEMBER_AT(UxAreaData, sourceStart, 92);
LUMIVEX_MEMBER_AT(UxAreaData, sourceEnd, 112);
LUMIVEX_MEMBER_AT(UxAreaData, lastDrawnDestination, 132);
LUMIVEX_MEMBER_AT(UxAreaData, lastDrawnSource, 152);
LUMIVEX_MEMBER_AT(UxAreaData, anchorX, 172);
LUMIVEX_MEMBER_AT(UxAreaData, anchorY, 176);
LUMIVEX_MEMBER_AT(UxAreaData, state, 180);
LUMIVEX_MEMBER_AT(UxAreaData, previousSource, 184);
LUMIVEX_SIZE_IS(FCOverlayLayers, 72);
LUMIVEX_MEMBER_AT(FCOverlayLayers, lock, 4);
LUMIVEX_MEMBER_AT(FCOverlayLayers, overlays, 36);
LUMIVEX_MEMBER_AT(FCOverlayLayers, under, 48);
LUMIVEX_MEMBER_AT(FCOverlayLayers, over, 60);
LUMIVEX_MEMBER_AT(FCAnimationSequence, name, 4);
LUMIVEX_MEMBER_AT(FCAnimationSequence, lock, 16);
LUMIVEX_MEMBER_AT(FCAnimationSequence, script, 48);
static_assert(contract32(offsetof(FCAnimationSequence, script) + offsetof(AnimationScript, currentFrame), 200));
static_assert(contract32(offsetof(FCAnimationSequence, script) + offsetof(AnimationScript, pauseParameters), 240));
LUMIVEX_MEMBER_AT(FCAnimationSequence, text, 256);
LUMIVEX_MEMBER_AT(FCAnimationArea, target, 4);
LUMIVEX_MEMBER_AT(FCAnimationArea, layer, 8);
LUMIVEX_MEMBER_AT(FCAnimationArea, backup, 12);
LUMIVEX_MEMBER_AT(FCAnimationArea, x, 16);
LUMIVEX_MEMBER_AT(FCAnimationArea, rect, 24);
LUMIVEX_MEMBER_AT(FCAnimationArea, frames, 44);
LUMIVEX_MEMBER_AT(FCAnimationArea, entries, 48);
LUMIVEX_MEMBER_AT(FCAnimationArea, children, 60);
LUMIVEX_MEMBER_AT(FCAnimationArea, thread, 72);
LUMIVEX_MEMBER_AT(FCAnimationArea, started, 92);
LUMIVEX_MEMBER_AT(FCAnimationArea, stopRequested, 100);
LUMIVEX_MEMBER_AT(FCAnimationArea, paused, 104);
LUMIVEX_MEMBER_AT(FCAnimationArea, timer, 108);
LUMIVEX_MEMBER_AT(FCAnimationArea, lock, 120);
LUMIVEX_MEMBER_AT(FCAnimationArea, notifyAtEnd, 152);
LUMIVEX_MEMBER_AT(FCAnimationArea, notifyValue, 156);
LUMIVEX_MEMBER_AT(FCAnimationArea, notifyTarget, 160);
static_assert(ascending({ offsetof(UxAnimationSurface, picture), offsetof(UxAnimationSurface, frameCount),
    offsetof(UxAnimationSurface, frames) }));
#pragma GCC diagnostic pop

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A parent window and a viewport filling it, made on the test's thread.
struct Screen {
    Screen()
    {
        WNDCLASSW wc {};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumivexAnimationTestParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 40, 40, kWidth, kHeight,
            nullptr, nullptr, wc.hInstance, nullptr);
        viewport = new FCLayerViewport(parent, 0, 0, kWidth, kHeight);
        viewport->createAndShow(SW_SHOW);
        UpdateWindow(parent);
    }
    ~Screen()
    {
        delete viewport;
        DestroyWindow(parent);
    }
    uint32_t at(int32_t x, int32_t y)
    {
        FCVSurface24 shot(kWidth, kHeight);
        shot.capture(viewport->handle, 1);
        return shot.pixel(x, y);
    }
    HWND parent;
    FCLayerViewport* viewport;
};

void fill(FCVSurface24& surface, const FCRect& rect, uint32_t colour)
{
    surface.fill(colour, &rect);
}

// Colour 0x00BBGGRR of a pattern that differs at every pixel.
uint32_t patternAt(int32_t x, int32_t y, uint32_t seed)
{
    return (uint32_t(x * 7 + seed) & 0xFF) | (uint32_t(y * 5 + seed * 3) & 0xFF) << 8 | (uint32_t(x ^ y) & 0xFF) << 16;
}

void paint(FCVSurface24& surface, uint32_t seed)
{
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x) {
            const uint32_t colour = patternAt(x, y, seed);
            uint8_t* pixel = surface.pixelAt(x, y);
            pixel[0] = uint8_t(colour >> 16);
            pixel[1] = uint8_t(colour >> 8);
            pixel[2] = uint8_t(colour);
            pixel[3] = 0;
        }
}

std::atomic<int32_t> g_paced { 0 };

void countPace(FCAnimationArea&)
{
    ++g_paced;
}

// Answers the paints the animation thread asks of this one until it has
// gone round its loop twice more: a frame it was showing is then done.
void answerPaintsForTwoRounds()
{
    const int32_t target = g_paced.load() + 2;
    const DWORD deadline = GetTickCount() + 10000;
    while (g_paced.load() < target && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

std::vector<std::vector<uint32_t>> g_frames;

// The composed picture after each frame (the window shows the same once
// it has painted, checked at the end).
void captureFrame(FCAnimationArea& area)
{
    FCLock hold(&area.target->lock);
    GdiFlush();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels.push_back(area.target->backSurface.pixel(x, y));
    g_frames.push_back(std::move(pixels));
}

// Answers the paints the animation thread asks for until it ends.
void waitForEnd(FCAnimationArea& area)
{
    HANDLE handle = static_cast<HANDLE>(area.thread.handle);
    const DWORD deadline = GetTickCount() + 10000;
    while (area.thread.running() && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(1, &handle, FALSE, 100, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

} // namespace

TEST(LayerAnimation, FramesFollowTheScriptOnTheScreen)
{
    Screen screen;
    FCLayerViewport& viewport = *screen.viewport;
    constexpr int32_t kLayerX = 30, kLayerY = 20, kFrameW = 16, kFrameH = 12;
    const FCRect area(10, 10, 50, 40); // in the layer's image
    FCLayerSurface* layer
        = viewport.createLayer(0, 100, 80, 0, 0, 100, 80, kLayerX, kLayerY, 100, 80, 0, 0, -2, 16, 0, 0x80);
    ASSERT_NE(layer, nullptr);
    paint(*layer->image.surface24(), 1);
    viewport.showLayer(0, 255, 16);
    viewport.updateLayer(-1, 1);

    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 3 * kFrameW, kFrameH, nullptr));
    paint(*strip.picture.surface24(), 9);
    strip.split(3);
    FCAnimationArea* animation = FCAnimationArea::attach(viewport, 0, area.left, area.top, area.width(), area.height());
    ASSERT_NE(animation, nullptr);
    animation->setFrames(&strip);
    // Frames a, b, a, b, a pause of one step while the velocity is set, c
    // moved twice by it (cut by the area's right and bottom edges), then the
    // end of the text with stop-at-end.
    animation->addSequence("2[ab]{15,10}c", true, 0, 0, true, false);
    animation->notifyAtEnd = 1;
    struct Expected {
        int32_t frame, x, y;
    };
    const std::vector<Expected> expected { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 },
        { 2, 30, 20 } };

    g_frames.clear();
    FCAnimationArea::setPacing(captureFrame);
    ASSERT_EQ(animation->start(true), 1);
    waitForEnd(*animation);
    FCAnimationArea::setPacing(nullptr);
    ASSERT_FALSE(animation->thread.running());
    ASSERT_EQ(g_frames.size(), expected.size());

    for (size_t k = 0; k < expected.size(); ++k) {
        // The layer's image: the pattern, with the frame over the area's
        // saved pixels at the area's position plus the sequence's offset,
        // cut to the area; shown at the layer's place on black.
        const int32_t fx = area.left + expected[k].x, fy = area.top + expected[k].y;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const int32_t ix = x - kLayerX, iy = y - kLayerY;
                uint32_t colour = 0;
                if (ix >= 0 && iy >= 0 && ix < 100 && iy < 80) {
                    colour = patternAt(ix, iy, 1);
                    const bool inFrame = ix >= fx && iy >= fy && ix < fx + kFrameW && iy < fy + kFrameH;
                    if (inFrame && ix < area.right && iy < area.bottom)
                        colour = patternAt(expected[k].frame * kFrameW + ix - fx, iy - fy, 9);
                }
                ASSERT_EQ(g_frames[k][size_t(y) * kWidth + x], colour) << "frame " << k << " at " << x << "," << y;
            }
    }
    // The window shows the last frame.
    const uint32_t inLastFrame = screen.at(kLayerX + 45, kLayerY + 35);
    EXPECT_EQ(inLastFrame, g_frames.back()[size_t(kLayerY + 35) * kWidth + kLayerX + 45]);
    EXPECT_EQ(inLastFrame, patternAt(2 * kFrameW + 5, 5, 9));
    // Ending by itself, it pressed space once for the game.
    int32_t spaces = 0;
    MSG message;
    while (PeekMessageW(&message, screen.parent, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        spaces += message.wParam == VK_SPACE;
    EXPECT_EQ(spaces, 1);

    // Restoring brings the saved pixels back.
    animation->restore();
    viewport.updateLayer(0, 1);
    EXPECT_EQ(screen.at(kLayerX + 45, kLayerY + 35), patternAt(45, 35, 1));
}

TEST(LayerAnimation, StoppingARunningAreaAndDeletingItsLayerEndTheThread)
{
    Screen screen;
    FCLayerViewport& viewport = *screen.viewport;
    ASSERT_NE(viewport.createLayer(3, 64, 64, 0, 0, 64, 64, 0, 0, 64, 64, 0, 0, -2, 16, 0, 0x80), nullptr);
    viewport.showLayer(3, 255, 16);
    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 16, 8, nullptr));
    strip.split(2);
    FCAnimationArea* animation = FCAnimationArea::attach(viewport, 3, 0, 0, 64, 64);
    animation->setFrames(&strip);
    animation->addSequence("ab", false, 0, 0, false, false); // for ever
    animation->notifyAtEnd = 1;
    ASSERT_EQ(animation->start(false), 1);
    EXPECT_EQ(animation->start(false), 0); // already running
    animation->stop(true);
    EXPECT_FALSE(animation->thread.running());
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, screen.parent, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)); // stopped: no key
    ASSERT_EQ(animation->start(false), 1);
    // The layer goes with its running area, under the viewport lock. This
    // thread owns the window, so the area is paused first: a frame being
    // shown waits for this thread's paint while it holds the lock.
    FCAnimationArea::setPacing(countPace);
    animation->paused = 1;
    answerPaintsForTwoRounds();
    viewport.deleteLayer(3, 1);
    FCAnimationArea::setPacing(nullptr);
    EXPECT_EQ(viewport.layer(3), nullptr);
    EXPECT_EQ(FCAnimationArea::attach(viewport, 3, 0, 0, 8, 8), nullptr);
}

TEST(LayerAnimation, OverlaysAndSpritesDrawWithTheLayerAndExtendItsArea)
{
    Screen screen;
    FCLayerViewport& viewport = *screen.viewport;
    FCLayerSurface* layer = viewport.createLayer(1, 40, 40, 0, 0, 40, 40, 20, 20, 40, 40, 0, 0, -2, 16, 0, 0x80);
    ASSERT_NE(layer, nullptr);
    fill(*layer->image.surface24(), FCRect(0, 0, 40, 40), 0x0000FF);
    FCVSurface24 green(10, 10), blue(10, 10);
    green.fill(0x00FF00);
    blue.fill(0xFF0000);
    // Over the image, outside the layer's display; under it; and one of
    // priority 0, kept but never drawn.
    FCOverlayLayers& overlays = layer->overlays;
    ASSERT_NE(overlays.addOverlay(5, 5, 0x81, 0, 0, &green, 0, 0, -1, -1, 45, 30, -1, -1), nullptr);
    ASSERT_NE(overlays.addOverlay(6, -3, 0x81, 0, 0, &blue, 0, 0, -1, -1, -10, -10, -1, -1), nullptr);
    ASSERT_NE(overlays.addOverlay(7, 0, 0x81, 0, 0, &blue, 0, 0, -1, -1, 0, 45, -1, -1), nullptr);
    EXPECT_EQ(overlays.under.count, 1);
    EXPECT_EQ(overlays.over.count, 1);
    EXPECT_EQ(overlays.addOverlay(-1, 5, 0x81, 0, 0, &green, 0, 0, -1, -1, 0, 0, -1, -1), nullptr);
    EXPECT_EQ(viewport.layerArea(1), FCRect(10, 10, 75, 75));

    viewport.showLayer(1, 255, 16);
    viewport.updateLayer(1, 1);
    EXPECT_EQ(screen.at(70, 55), 0x00FF00u); // over, outside the display
    EXPECT_EQ(screen.at(12, 12), 0xFF0000u); // under, outside the display
    EXPECT_EQ(screen.at(25, 70), 0u); // priority 0
    EXPECT_EQ(screen.at(30, 30), 0x0000FFu);

    // Replacing an identifier rebuilds the order at once: 5 goes under.
    overlays.addOverlay(5, -1, 0x81, 0, 0, &green, 0, 0, -1, -1, 5, 5, -1, -1);
    EXPECT_EQ(overlays.under.count, 2);
    EXPECT_EQ(overlays.over.count, 0);
    viewport.updateLayer(1, 1);
    EXPECT_EQ(screen.at(70, 55), 0u); // the old place is redrawn
    EXPECT_EQ(screen.at(27, 27), 0x0000FFu); // under the opaque image

    // A sprite moving on a decelerating curve; both places are redrawn.
    auto* sprites = new UxSpriteManager();
    PictureDrawing::Picture picture {};
    picture.pixels = LayerCompositing::Plane { green.topRow(), -ptrdiff_t(green.stride()), 10, 10 };
    sprites->addSprite(1, 0, picture, 0, 50); // below the layer's display
    viewport.attachToLayer(1, sprites, 0);
    viewport.advanceLayer(1, 0, 1);
    EXPECT_EQ(screen.at(22, 72), 0x00FF00u);
    sprites->moveSprite(1, 100, 50, 10, 2, 0);
    viewport.advanceLayer(1, 5, 1); // sqrt(100 * 100 * 5 / 10) = 70
    EXPECT_EQ(sprites->sprite(1)->area.destination.left, 70);
    EXPECT_EQ(screen.at(22, 72), 0u);
    EXPECT_EQ(screen.at(92, 72), 0x00FF00u);

    // Deleting the layer clears its whole area, overlays and sprites too.
    viewport.deleteLayer(1, 1);
    EXPECT_EQ(screen.at(12, 12), 0u);
    EXPECT_EQ(screen.at(92, 72), 0u);
    EXPECT_EQ(viewport.attachments.count, 0);
}

TEST(LayerAnimation, DestroyingAViewportWhileItsAreaRunsEndsTheArea)
{
    // Frames follow each other without a pause, so the area's thread is
    // nearly always inside a composition waiting for this thread's paint
    // when the viewport goes. Each round must end; the watchdog ends the
    // program if one hangs.
    Screen screen;
    delete screen.viewport;
    screen.viewport = nullptr;
    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 16, 8, nullptr));
    paint(*strip.picture.surface24(), 3);
    strip.split(2);
    FCAnimationArea::setPacing(countPace);
    for (int32_t round = 0; round < 50; ++round) {
        Watchdog watchdog(30000, "destroying a viewport with a running animation area");
        auto* viewport = new FCLayerViewport(screen.parent, 0, 0, kWidth, kHeight);
        viewport->createAndShow(SW_SHOW);
        ASSERT_NE(viewport->createLayer(3, 64, 64, 0, 0, 64, 64, 0, 0, 64, 64, 0, 0, -2, 16, 0, 0x80), nullptr);
        viewport->showLayer(3, 255, 16);
        FCAnimationArea* animation = FCAnimationArea::attach(*viewport, 3, 0, 0, 64, 64);
        ASSERT_NE(animation, nullptr);
        animation->setFrames(&strip);
        animation->addSequence("ab", false, 0, 0, false, false); // for ever
        ASSERT_EQ(animation->start(false), 1);
        delete viewport; // the strip outlives it
    }
    FCAnimationArea::setPacing(nullptr);
}

namespace {

// Deletes the area's layer when told: the area goes from its own thread.
class DeleteLayerWhenEnded : public FCAnimationNotify {
public:
    explicit DeleteLayerWhenEnded(FCLayerViewport& v)
        : viewport(v)
    {
    }
    void animationEnded(int32_t value) override
    {
        viewport.deleteLayer(3, 0);
        told = value;
    }
    FCLayerViewport& viewport;
    std::atomic<int32_t> told { 0 };
};

// Takes the viewport lock when told, as a scenario object updating the
// picture would.
class LockViewportWhenEnded : public FCAnimationNotify {
public:
    explicit LockViewportWhenEnded(FCLayerViewport& v)
        : viewport(v)
    {
    }
    void animationEnded(int32_t value) override
    {
        FCLock hold(&viewport.lock);
        told = value;
    }
    FCLayerViewport& viewport;
    std::atomic<int32_t> told { 0 };
};

} // namespace

TEST(LayerAnimation, NotifyTargetsMayDeleteTheLayerOrTakeTheViewportLock)
{
    Watchdog watchdog(30000, "an animation area telling its notify target");
    Screen screen;
    FCLayerViewport& viewport = *screen.viewport;
    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 16, 8, nullptr));
    strip.split(2);
    DeleteLayerWhenEnded deleter(viewport);
    LockViewportWhenEnded locker(viewport);
    for (FCAnimationNotify* notify :
        { static_cast<FCAnimationNotify*>(&locker), static_cast<FCAnimationNotify*>(&deleter) }) {
        ASSERT_NE(viewport.createLayer(3, 64, 64, 0, 0, 64, 64, 0, 0, 64, 64, 0, 0, -2, 16, 0, 0x80), nullptr);
        viewport.showLayer(3, 255, 16);
        FCAnimationArea* animation = FCAnimationArea::attach(viewport, 3, 0, 0, 64, 64);
        ASSERT_NE(animation, nullptr);
        animation->setFrames(&strip);
        animation->addSequence("ab", true, 0, 0, false, false); // ends by itself
        animation->notifyAtEnd = 1;
        animation->notifyValue = notify == &locker ? 7 : 9;
        animation->notifyTarget = notify;
        HANDLE thread = nullptr;
        ASSERT_EQ(animation->start(false), 1);
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(animation->thread.handle),
            GetCurrentProcess(), &thread, 0, FALSE, DUPLICATE_SAME_ACCESS));
        // Answer the paints until the thread has ended (the area may be gone).
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(thread);
    }
    EXPECT_EQ(locker.told.load(), 7);
    EXPECT_EQ(deleter.told.load(), 9);
    EXPECT_EQ(viewport.layer(3), nullptr);
}
