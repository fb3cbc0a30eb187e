/*
 * These tests drive a layer viewport and check the pixels it puts on screen. ViewportWindow
 * creates the parent and viewport windows on a thread of its own and pumps their messages there.
 * The test thread calls the viewport directly. Expected pictures come from one of two places:
 * Picture blends each layer with the PixelBlend kernels, or Reference::compose works from layers
 * described by referenceOf. compare and compareWith report the first pixel that differs. Other
 * tests read viewport state (base layer, list order, links), count updates and background copies
 * through a Probe, run a random storm of calls while the window is resized and closed, and start a
 * game whose scenario module asks for a viewport.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "layer/FCLayerViewport.h"
#include "layer/ReferenceCompositor.h"
#include "support/GameFolder.h"
#include "support/RunningGame_win32.h"
#include "support/TestThread_win32.h"
#include "surface/FCVSurface.h"
#include "surface/PixelBlend.h"

// A layer viewport in a real window owned by a window thread of its own,
// driven from the test's thread as a scenario thread drives it. Pictures are
// checked on the screen: the captured client area against a picture the
// test builds pixel by pixel from the layers' rules and the blend kernels.
namespace {

// The window, the viewport and every expected picture share this size, so pixel (x, y) of a
// capture lines up with pixels[y][x] of a Picture.
constexpr int32_t kWidth = 160, kHeight = 120;

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

class ViewportWindow {
public:
    ViewportWindow()
    {
        // The thread runs run(), which creates the windows and then pumps messages until WM_QUIT
        // arrives.
        thread = std::make_unique<TestThread>([this] { run(); });
        // run sets ready only after the viewport exists, so once this wait ends the constructor
        // can hand out viewport safely.
        while (!ready.load())
            Sleep(1);
    }
    ~ViewportWindow() { close(); }

    // Closes the windows from their own thread and ends it.
    void close()
    {
        // close runs from the destructor as well as directly, so the joinable check makes a second
        // call do nothing.
        if (!thread || !thread->joinable())
            return;
        // SendMessageW from another thread is handled on the window thread. DefWindowProcW answers
        // WM_CLOSE by destroying the parent, which also destroys its child viewport window.
        SendMessageW(parent, WM_CLOSE, 0, 0);
        // WM_QUIT makes GetMessageW in run return 0, which ends the loop and lets join return.
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        thread->join();
        // The viewport is deleted only after its thread has ended, so no message can reach it
        // during or after deletion.
        delete viewport;
        viewport = nullptr;
    }

    // Runs f on the window thread and waits for it.
    void onWindowThread(std::function<void()> f)
    {
        // job points at the parameter itself. That is only sound because SendMessageW blocks until
        // proc has run it on the window thread.
        job = &f;
        SendMessageW(parent, WM_APP, 0, 0);
    }

    FCVSurface24 capture()
    {
        FCVSurface24 shot(kWidth, kHeight);
        // The capture covers the viewport window's client area at kWidth by kHeight.
        shot.capture(viewport->handle, 1);
        return shot;
    }

    FCLayerViewport* viewport = nullptr;
    HWND parent = nullptr;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // WM_APP carries onWindowThread's job. proc finds the owning ViewportWindow through the
        // pointer run stored in GWLP_USERDATA.
        if (message == WM_APP) {
            auto* self = reinterpret_cast<ViewportWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            (*self->job)();
            return 0;
        }
        return parentProc(window, message, wParam, lParam);
    }

    void run()
    {
        // close needs this id for PostThreadMessageW to reach the loop below.
        threadId = GetCurrentThreadId();
        WNDCLASSW wc {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        // Every ViewportWindow registers the same class name. Whatever RegisterClassW returns, the
        // class's procedure is proc.
        wc.lpszClassName = L"LumivexLayerTestParent";
        RegisterClassW(&wc);
        // A topmost popup with no frame, so its client area is exactly kWidth by kHeight and
        // nothing is likely to cover it during captures.
        parent = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 30, 30, kWidth, kHeight,
            nullptr, nullptr, wc.hInstance, nullptr);
        // This is stored before ready is set, so no WM_APP can arrive before proc can find this
        // object.
        SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The viewport is created and shown on this thread, so this thread's message loop handles
        // the viewport's own window messages.
        viewport = new FCLayerViewport(parent, 0, 0, kWidth, kHeight);
        viewport->createAndShow(SW_SHOW);
        UpdateWindow(parent);
        ready = true;
        MSG message;
        // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    std::unique_ptr<TestThread> thread;
    std::atomic<DWORD> threadId { 0 };
    std::atomic<bool> ready { false };
    std::function<void()>* job = nullptr;
};

uint32_t colourOf(const uint8_t* pixel)
{
    // Byte 0 goes to bits 16 to 23 and byte 2 to bits 0 to 7, the packing tableColour uses.
    // Example: bytes 0x12, 0x34, 0x56 give 0x123456.
    return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
}

void setColour(uint8_t* pixel, uint32_t colour)
{
    // This is the inverse of colourOf. Only the low 8 bits of each shifted value are kept, so
    // components above 255 wrap.
    pixel[0] = static_cast<uint8_t>(colour >> 16);
    pixel[1] = static_cast<uint8_t>(colour >> 8);
    pixel[2] = static_cast<uint8_t>(colour);
    // The fourth byte is cleared, so Picture pixels and image pixels are fully set across their
    // 4-byte width.
    pixel[3] = 0;
}

// A 24-bit layer of the size filled by a pattern of its own.
FCLayerSurface* makeLayer(FCLayerViewport& viewport, int32_t number, int32_t w, int32_t h, int32_t x, int32_t y,
    int32_t level, int32_t priority, uint32_t seed, int32_t key = -2)
{
    // The source rectangle is the whole w by h image and the display rectangle is w by h at (x,
    // y). A key of -2 is what Picture::draw treats as no key.
    FCLayerSurface* layer
        = viewport.createLayer(number, w, h, 0, 0, w, h, x, y, w, h, 0, 0, key, level, priority, 0x80);
    // createLayer refuses bad numbers and sizes (BadInputIsIgnored relies on this), and the caller
    // has to check for null.
    if (!layer)
        return nullptr;
    // The generator is seeded per layer, so the same seed rebuilds the same pattern.
    // FullScreenOpaqueTopLayerIsTheBaseUnlessKeyed recreates layer 2 with seed 12 and gets the
    // same pixels.
    std::mt19937 random(seed);
    FCVSurface24* image = layer->image.surface24();
    for (int32_t py = 0; py < h; ++py)
        for (int32_t px = 0; px < w; ++px)
            setColour(image->pixelAt(px, py), random() & 0xFFFFFF);
    return layer;
}

void addAlpha(FCLayerSurface& layer, uint32_t seed)
{
    std::mt19937 random(seed);
    FCVSurface24* image = layer.image.surface24();
    image->createAlpha(255);
    // About one pixel in three gets alpha 0, which makes it invisible. Each of the others calls
    // the generator a second time to get a random alpha byte.
    for (int32_t y = 0; y < image->height(); ++y)
        for (int32_t x = 0; x < image->width(); ++x)
            *image->alpha->pixel(x, y) = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
}

// The expected picture, one pixel at a time.
struct Picture {
    // The pixels start zeroed, which is black. That is what the screen shows with no background
    // and no shown layer.
    uint8_t pixels[kHeight][kWidth][4] {};

    // Draws a layer by the rules: the display rectangle shows the image from
    // the source position (wrapping at the tile when asked), keyed pixels
    // skipped, the rest blended at the level through alpha and mask.
    void draw(const FCLayerSurface& layer, const FCVSurface* mask = nullptr)
    {
        const FCVSurface24& image = *layer.image.surface24();
        // Only the part of the display rectangle that lies on screen is walked. Pixels outside it
        // are left unchanged.
        for (int32_t y = std::max(0, layer.display.top); y < std::min(kHeight, layer.display.bottom); ++y)
            for (int32_t x = std::max(0, layer.display.left); x < std::min(kWidth, layer.display.right); ++x) {
                // A screen pixel maps to the source by its offset inside the display rectangle.
                int32_t sx = layer.source.left + (x - layer.display.left);
                int32_t sy = layer.source.top + (y - layer.display.top);
                // Flag bit 1 wraps x into the tile and bit 2 wraps y. The double modulo keeps
                // negative values in range: with a tile width of 40, sx = -25 becomes (-25 + 40) %
                // 40 = 15.
                if (layer.scroll.flags & 1)
                    sx = ((sx % layer.tileWidth) + layer.tileWidth) % layer.tileWidth;
                if (layer.scroll.flags & 2)
                    sy = ((sy % layer.tileHeight) + layer.tileHeight) % layer.tileHeight;
                // A source pixel outside the image leaves the pixel underneath as it was, just as
                // a keyed pixel does.
                if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height())
                    continue;
                const uint8_t* s = image.pixelAt(sx, sy);
                // The key is compared with colourOf's packing of the source pixel, and only when
                // the layer has a key, meaning colourKey is not -2.
                if (layer.colourKey != -2 && colourOf(s) == static_cast<uint32_t>(layer.colourKey))
                    continue;
                const uint8_t* a = image.hasAlpha() ? image.alpha->pixel(sx, sy) : nullptr;
                // A mask takes precedence over everything else: blendMask combines the source
                // alpha (if any), the mask value at the screen position and the level. Without a
                // mask, the alpha plane is used at the level's opacity, or else the level alone is
                // blended as a constant.
                if (mask)
                    PixelBlend::blendMask(pixels[y][x], 4, s, 4, a, 1, mask->pixel(x, y), 1, 1, 1, layer.level);
                else if (a)
                    PixelBlend::scalar::blendAlpha(
                        pixels[y][x], 4, s, 4, a, 1, 1, 1, PixelBlend::levelOpacity(layer.level));
                else
                    PixelBlend::scalar::blendConstant(pixels[y][x], 4, s, 4, 1, 1, layer.level);
            }
    }

    // The background has 20 extra pixels in each direction, so offsets of up to 20 stay inside it.
    void fromBackground(const FCVSurface24& background, int32_t ox, int32_t oy)
    {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                std::memcpy(pixels[y][x], background.pixelAt(x + ox, y + oy), 4);
    }
};

// The first differing pixel, or "" when the screen shows the picture.
std::string compare(const FCVSurface24& shot, const Picture& expected)
{
    // The scan goes row by row and stops at the first mismatch. The message gives both values as
    // decimals, and an empty string means every pixel matched.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (shot.pixel(x, y) != colourOf(expected.pixels[y][x]))
                return "at " + std::to_string(x) + "," + std::to_string(y) + " screen "
                    + std::to_string(shot.pixel(x, y)) + " expected " + std::to_string(colourOf(expected.pixels[y][x]));
    return "";
}

// Used to prove that a held display has not changed the screen.
bool sameShot(const FCVSurface24& a, const FCVSurface24& b)
{
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

FCVSurface24 patternBackground()
{
    // The extra 20 columns and rows leave room for the background offsets the tests pass to
    // setBackground.
    FCVSurface24 background(kWidth + 20, kHeight + 20);
    // setColour keeps only 8 bits of each component, so (x * 5) wraps. At x = 60, for example, 300
    // is stored as 44. The third component, (x ^ y), makes every row differ.
    for (int32_t y = 0; y < background.height(); ++y)
        for (int32_t x = 0; x < background.width(); ++x)
            setColour(background.pixelAt(x, y), (x * 5) << 16 | (y * 7 & 0xFF) << 8 | ((x ^ y) & 0xFF));
    return background;
}

} // namespace

namespace {

// A layer of the scene as the reference compositor sees it: its image read
// back from the layer's own surface (what the test wrote there).
Reference::Layer referenceOf(const FCLayerSurface& layer)
{
    // Each field is copied from the live layer, so the layer's state has to be final before this
    // is called.
    Reference::Layer ref;
    ref.number = layer.number;
    ref.priority = layer.priority;
    ref.shown = layer.shown != 0;
    ref.level = layer.level;
    ref.left = layer.display.left, ref.top = layer.display.top;
    ref.width = layer.display.width(), ref.height = layer.display.height();
    ref.sourceX = layer.source.left, ref.sourceY = layer.source.top;
    ref.imageWidth = layer.image.width(), ref.imageHeight = layer.image.height();
    ref.key = layer.colourKey;
    // The lambdas hold the image pointer, so the reference layer is only valid while the layer's
    // surface lives. An 8-bit layer has no surface24, and its pixel and table must be supplied by
    // the caller.
    if (const FCVSurface24* image = layer.image.surface24()) {
        ref.pixel = [image](int x, int y) { return colourOf(image->pixelAt(x, y)); };
        if (image->hasAlpha())
            ref.alpha = [image](int x, int y) { return int(*image->alpha->pixel(x, y)); };
    }
    return ref;
}

uint32_t shotAt(const FCVSurface24& shot, int32_t x, int32_t y)
{
    return shot.pixel(x, y);
}

// The first pixel where the screen differs from the reference picture.
std::string compareWith(const FCVSurface24& shot, const std::vector<uint32_t>& expected)
{
    // expected is read row-major with a stride of kWidth. The index is widened to size_t before it
    // is multiplied.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (shotAt(shot, x, y) != expected[size_t(y) * kWidth + x])
                return "at " + std::to_string(x) + "," + std::to_string(y) + " screen "
                    + std::to_string(shotAt(shot, x, y)) + " expected "
                    + std::to_string(expected[size_t(y) * kWidth + x]);
    return "";
}

// Table colours of the 8-bit pictures: index i is (B, G, R) = (40 i, 255 - 30 i, 17 i + 5).
uint32_t tableColour(int i)
{
    // Example for i = 3: R = 56, G = 165, B = 120, giving 56 | 165 << 8 | 120 << 16. For i = 9,
    // 255 - 270 = -15 masks to 241, so the green component wraps.
    return uint32_t((17 * i + 5) & 0xFF) | uint32_t((255 - 30 * i) & 0xFF) << 8 | uint32_t((40 * i) & 0xFF) << 16;
}

void fillTable(FCVSurface& surface)
{
    // Each table entry takes 4 bytes, and all 256 entries are filled, so any index byte maps to a
    // colour.
    uint8_t* table = surface.colorTable();
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = tableColour(i);
        // The bytes are written in the order colourOf reads them, so an index turned into a colour
        // through the table matches tableColour(i).
        table[i * 4] = uint8_t(c >> 16), table[i * 4 + 1] = uint8_t(c >> 8), table[i * 4 + 2] = uint8_t(c);
        // The fourth byte of each entry is cleared, as setColour does for pixels.
        table[i * 4 + 3] = 0;
    }
}

} // namespace

TEST(LayerViewport, ScreenEqualsTheReferenceForEightBitMaskedLinkedAndOverlaidLayers)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCVSurface24 background = patternBackground();
    // While the display is held, the calls below change the layers but nothing should reach the
    // screen until releaseDisplay.
    viewport.holdDisplay();
    viewport.setBackground(&background, 0, 0);
    auto* mask = new FCVSurface(kWidth, kHeight);
    // The mask is zero in every seventh column and elsewhere a ramp from 0 to 255 across the
    // width, XORed with the row. Example: x = 80, y = 3 gives 128 ^ 3 = 131.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            *mask->pixel(x, y) = static_cast<uint8_t>(x % 7 == 0 ? 0 : (x * 255 / (kWidth - 1)) ^ y);
    // The mask is registered in slot 0 for layer numbers 4 to 4, so only the masked layer below
    // gets maskIndex 0.
    viewport.setMask(0, mask, 4, 4);

    // An 8-bit layer at level 8 whose index 3 is its key.
    FCLayerSurface* eight = viewport.createLayer(2, 60, 40, 0, 0, 60, 40, 5, 5, 60, 40, 0, 0, 3, 8, -1, 0);
    ASSERT_NE(eight, nullptr);
    FCVSurface* eightImage = eight->image.surface8();
    fillTable(*eightImage);
    // The indices (x * 7 + y * 3) % 6 run from 0 to 5, so the key index 3 appears. At (0, 1), for
    // example, the index is 3 and the pixel is skipped.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
            *eightImage->pixel(x, y) = uint8_t((x * 7 + y * 3) % 6);
    // A masked 24-bit layer with a colour key.
    FCLayerSurface* masked = makeLayer(viewport, 4, 50, 40, 70, 10, 16, -1, 21, 0x00123456);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->maskIndex, 0);
    // Every pixel with (x + y) % 4 == 0 is set to the layer's key, which gives a regular grid of
    // holes.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 50; ++x)
            if ((x + y) % 4 == 0)
                setColour(masked->image.surface24()->pixelAt(x, y), 0x00123456);
    // A hidden layer and the layer it draw-links, linked back in a ring.
    FCLayerSurface* hiddenLinker = makeLayer(viewport, 6, 40, 30, 0, 60, 16, -1, 22);
    FCLayerSurface* linkTarget = makeLayer(viewport, 8, 40, 30, 20, 70, 12, -1, 23);
    viewport.linkLayer(6, 8, FCLayerLink::kDrawTogether);
    // The two draw links form a ring, which the viewport has to resolve without looping. Layer 6
    // is never shown below.
    viewport.linkLayer(8, 6, FCLayerLink::kDrawTogether);
    // An opacity ring with a member deleted.
    FCLayerSurface* ringA = makeLayer(viewport, 12, 40, 40, 100, 60, 16, -1, 24);
    FCLayerSurface* ringB = makeLayer(viewport, 14, 30, 30, 120, 80, 16, -1, 25);
    makeLayer(viewport, 16, 5, 5, 0, 0, 16, -1, 26);
    viewport.linkLayer(12, 14, FCLayerLink::kSameOpacity);
    viewport.linkLayer(12, 16, FCLayerLink::kSameOpacity);
    viewport.linkLayer(14, 12, FCLayerLink::kSameOpacity);
    // Layer 16 has an opacity link from 12 and is then deleted, so setOpacity has to follow the
    // ring of 12 and 14 without the missing member.
    viewport.deleteLayer(16, 0);
    // A layer carrying an 8-bit overlay with an alpha plane of levels 0..17.
    FCLayerSurface* carrier = makeLayer(viewport, 18, 40, 30, 60, 80, 16, -1, 27);
    FCVSurface overlayPicture(12, 10);
    fillTable(overlayPicture);
    // Each alpha value below is (x + y * 12) % 18, so it runs from 0 to 17.
    overlayPicture.createAlpha(-2, true, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            *overlayPicture.pixel(x, y) = uint8_t((x + 2 * y) % 5);
            *overlayPicture.alpha->pixel(x, y) = uint8_t((x + y * 12) % 18);
        }
    // The overlay sits at (4, 6) inside the carrier's layer. The carrier is displayed at (60, 80),
    // so on screen the overlay starts at (64, 86).
    ASSERT_NE(carrier->overlays.addOverlay(1, 5, 0x80, 0, 0, &overlayPicture, 0, 0, -1, -1, 4, 6, -1, -1), nullptr);
    ASSERT_TRUE(hiddenLinker && linkTarget && ringA && ringB && carrier);
    // Layer 6 is left out of this loop, so it reaches the picture only through its draw link.
    for (int32_t number : { 2, 4, 8, 12, 14, 18 })
        viewport.showLayer(number, 255, -1);
    // The level set on layer 12 spreads through the opacity links to 14, and the two checks below
    // confirm that.
    viewport.setOpacity(12, 6);
    EXPECT_EQ(ringA->level, 6);
    EXPECT_EQ(ringB->level, 6);
    // Everything is drawn while held. releaseDisplay then presents the result at once.
    viewport.update(FCRect(0, 0, kWidth, kHeight), 1);
    viewport.releaseDisplay(1);

    Reference::Scene scene;
    scene.width = kWidth, scene.height = kHeight;
    // The reference reads the background without an offset, which matches
    // setBackground(&background, 0, 0) above.
    scene.background = [&](int x, int y) { return colourOf(background.pixelAt(x, y)); };
    Reference::Layer eightRef = referenceOf(*eight);
    // The reference gets the index function and colour table directly, because referenceOf reads
    // only 24-bit surfaces.
    eightRef.pixel = [](int x, int y) { return uint32_t((x * 7 + y * 3) % 6); };
    eightRef.table = tableColour;
    eightRef.level = 8;
    eightRef.key = 3;
    scene.layers.push_back(eightRef);
    Reference::Layer maskedRef = referenceOf(*masked);
    maskedRef.mask = [](int x, int y) { return x % 7 == 0 ? 0 : (x * 255 / (kWidth - 1)) ^ y; };
    scene.layers.push_back(maskedRef);
    Reference::Layer hiddenRef = referenceOf(*hiddenLinker);
    // Layer 6 was never shown. Its draw link to 8 is still recorded, because the reference decides
    // what a hidden linker draws.
    hiddenRef.shown = false;
    hiddenRef.drawLinks = { 8 };
    scene.layers.push_back(hiddenRef);
    Reference::Layer targetRef = referenceOf(*linkTarget);
    targetRef.drawLinks = { 6 };
    scene.layers.push_back(targetRef);
    for (FCLayerSurface* ring : { ringA, ringB }) {
        Reference::Layer ref = referenceOf(*ring);
        // The levels are set explicitly to the value the shared opacity has to have reached.
        ref.level = 6;
        scene.layers.push_back(ref);
    }
    scene.layers.push_back(referenceOf(*carrier));
    // The overlay right over its layer: at the layer's place plus (4, 6).
    Reference::Layer overlayRef;
    overlayRef.number = 300;
    // Priority 18 equals the carrier's: a layer created with priority -1 takes its own number, as
    // CreatingReplacesAndSortsDeletingShowsWhatWasUnder checks. Number 300 is above every layer
    // number used here.
    overlayRef.priority = 18;
    overlayRef.left = 64, overlayRef.top = 86, overlayRef.width = 12, overlayRef.height = 10;
    overlayRef.imageWidth = 12, overlayRef.imageHeight = 10;
    overlayRef.pixel = [](int x, int y) { return uint32_t((x + 2 * y) % 5); };
    overlayRef.table = tableColour;
    overlayRef.alpha = [](int x, int y) { return (x + y * 12) % 18; };
    scene.layers.push_back(overlayRef);
    // compose builds the whole kWidth by kHeight picture, which compareWith then reads row by row.
    EXPECT_EQ(compareWith(window.capture(), Reference::compose(scene)), "");
}

TEST(LayerViewport, ALayerBelowTheBaseDrawLinkingTheBaseLeavesNoStalePixels)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCVSurface24 background = patternBackground();
    viewport.setBackground(&background, 0, 0);
    // This update runs before any layer exists, so the screen first shows the background alone.
    viewport.updateLayer(-1, 1);
    FCLayerSurface* low = makeLayer(viewport, 1, 30, 30, 10, 10, 16, -1, 31);
    // Layer 30 covers the whole window at level 16, which makes it the base. Layer 1 lies below it
    // in priority but is drawn together with it.
    FCLayerSurface* base = makeLayer(viewport, 30, kWidth, kHeight, 0, 0, 16, -1, 32);
    FCLayerSurface* top = makeLayer(viewport, 31, 40, 40, 50, 50, 9, -1, 33);
    viewport.linkLayer(1, 30, FCLayerLink::kDrawTogether);
    for (int32_t number : { 1, 30, 31 })
        viewport.showLayer(number, 255, -1);
    viewport.updateLayer(-1, 1);
    EXPECT_EQ(viewport.baseLayer, 30);
    Reference::Scene scene;
    scene.width = kWidth, scene.height = kHeight;
    scene.background = [&](int x, int y) { return colourOf(background.pixelAt(x, y)); };
    Reference::Layer lowRef = referenceOf(*low);
    lowRef.drawLinks = { 30 };
    scene.layers = { lowRef, referenceOf(*base), referenceOf(*top) };
    // The reference decides what the linked low layer contributes. Any pixel left from an earlier
    // picture would differ from it.
    EXPECT_EQ(compareWith(window.capture(), Reference::compose(scene)), "");
}

TEST(LayerViewport, ScreenShowsLayersByPriorityWithLevelsKeysMasksLinksAndWrapAround)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    // The checks below need a live viewport. The kind 14 seen here is also the kind the scenario
    // module asks for in ScenarioModuleGetsAViewportThroughAWindowRequest.
    ASSERT_TRUE(viewport.isLive());
    EXPECT_EQ(viewport.kind(), 14);
    FCVSurface24 background = patternBackground();

    viewport.holdDisplay();
    // With the offset (10, 5), screen pixel (x, y) shows background pixel (x + 10, y + 5). That is
    // why the expected pictures call fromBackground with the same values.
    viewport.setBackground(&background, 10, 5);
    // The mask covers layer 9 only; its values run 0..255 across the picture.
    auto* mask = new FCVSurface(kWidth, kHeight);
    // The ramp runs from 0 at x = 0 to 255 at x = 159. At x = 80 it is 80 * 255 / 159 = 128.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            *mask->pixel(x, y) = static_cast<uint8_t>(x * 255 / (kWidth - 1));
    viewport.setMask(0, mask, 9, 9);

    FCLayerSurface* opaque = makeLayer(viewport, 3, 60, 40, 20, 10, 16, -1, 1);
    FCLayerSurface* alpha = makeLayer(viewport, 5, 50, 50, 50, 30, 11, -1, 2);
    // Layer 5 is drawn through its alpha plane at level 11.
    addAlpha(*alpha, 3);
    // Priority 1 puts layer 7 under layer 3 although its number is higher.
    FCLayerSurface* keyed = makeLayer(viewport, 7, 40, 30, 5, 5, 13, 1, 4, 0x00123456);
    // Every pixel with (x + y) % 3 == 0 is set to the key, so these pixels show what lies beneath.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x + y) % 3 == 0)
                setColour(keyed->image.surface24()->pixelAt(x, y), 0x00123456);
    FCLayerSurface* masked = makeLayer(viewport, 9, 100, 30, 40, 80, 16, -1, 5);
    // Layer 11 is drawn right after layer 3, which links it; layer 4 shares
    // layer 3's opacity changes.
    FCLayerSurface* linked = makeLayer(viewport, 11, 30, 30, 120, 5, 9, -1, 6);
    viewport.linkLayer(3, 11, FCLayerLink::kDrawTogether);
    // A wrapping layer scrolled so that all four pieces show.
    FCLayerSurface* wrapping = makeLayer(viewport, 12, 40, 30, 100, 60, 12, 0, 7);
    // Setting both bits makes draw wrap x and y within the tile.
    wrapping->scroll.flags = 3;
    // The source starts at x = -25 and y = 47. With wrapping on both axes, the display shows the
    // pieces on each side of the tile's edges.
    wrapping->source = FCRect(-25, 47, 15, 77);
    ASSERT_TRUE(opaque && alpha && keyed && masked && linked && wrapping);
    EXPECT_EQ(masked->maskIndex, 0);
    EXPECT_EQ(opaque->maskIndex, -1);
    for (int32_t number : { 3, 5, 7, 9, 11, 12 })
        viewport.showLayer(number, 255, -1);
    // The capture before the update is taken while the display is held, so it is the screen as it
    // was.
    FCVSurface24 before = window.capture();
    viewport.update(FCRect(0, 0, kWidth, kHeight), 1);
    // Held: nothing reached the screen yet.
    EXPECT_TRUE(sameShot(window.capture(), before));
    // Only now does the held picture reach the screen.
    viewport.releaseDisplay(1);

    Picture expected;
    expected.fromBackground(background, 10, 5);
    // The drawing order is the viewport's order: priorities 0 and 1 first, then layer 3. Layer 11
    // follows right after 3 because of its draw link, even though layers 5 and 9 would otherwise
    // come before it by their own priorities.
    expected.draw(*wrapping); // priority 0
    expected.draw(*keyed); // priority 1
    expected.draw(*opaque);
    expected.draw(*linked);
    expected.draw(*alpha);
    // Layer 9 lies in the mask's range, so draw blends it through the same mask.
    expected.draw(*masked, mask);
    EXPECT_EQ(compare(window.capture(), expected), "");

    // Linked opacity, then a partial update among the rest.
    viewport.linkLayer(3, 5, FCLayerLink::kSameOpacity);
    // Layer 5 now follows layer 3's opacity, which the check on alpha->level confirms.
    viewport.setOpacity(3, 6);
    EXPECT_EQ(alpha->level, 6);
    // The screen is refreshed only for layer 3 and one rectangle. The expected picture below uses
    // every layer's current level, so these two updates together have to repaint everything that
    // changed.
    viewport.updateLayer(3, 1);
    viewport.update(FCRect(40, 20, 110, 90), 1);
    // draw reads each layer's current level, so this picture reflects level 6 for layers 3 and 5.
    Picture changed;
    changed.fromBackground(background, 10, 5);
    changed.draw(*wrapping);
    changed.draw(*keyed);
    changed.draw(*opaque);
    changed.draw(*linked);
    changed.draw(*alpha);
    changed.draw(*masked, mask);
    EXPECT_EQ(compare(window.capture(), changed), "");
}

TEST(LayerViewport, FullScreenOpaqueTopLayerIsTheBaseUnlessKeyed)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCVSurface24 background = patternBackground();
    viewport.setBackground(&background, 0, 0);
    FCLayerSurface* below = makeLayer(viewport, 1, 50, 50, 0, 0, 16, -1, 11);
    FCLayerSurface* top = makeLayer(viewport, 2, kWidth, kHeight, 0, 0, 16, -1, 12);
    viewport.showLayer(1, 255, -1);
    viewport.showLayer(2, 255, -1);
    viewport.updateLayer(-1, 1);
    // Layer 2 covers the window at level 16 with no key, so it becomes the base.
    EXPECT_EQ(viewport.baseLayer, 2);
    // No background is drawn into the expected picture, because an opaque full-screen layer
    // replaces every pixel.
    Picture expected;
    expected.draw(*top);
    EXPECT_EQ(compare(window.capture(), expected), "");

    // The same layer with a colour key shows what lies under its keyed pixels.
    top = makeLayer(viewport, 2, kWidth, kHeight, 0, 0, 16, -1, 12, 0x00FF00FF);
    // Row 7 becomes key-coloured, so the background and layer 1 show through along that row.
    for (int32_t x = 0; x < kWidth; ++x)
        setColour(top->image.surface24()->pixelAt(x, 7), 0x00FF00FF);
    // Creating layer 2 again replaces the shown layer, so the new one has to be shown again.
    viewport.showLayer(2, 255, -1);
    viewport.updateLayer(-1, 1);
    // With the key, the top layer no longer counts as covering everything, and -1 means no base
    // layer.
    EXPECT_EQ(viewport.baseLayer, -1);
    expected.fromBackground(background, 0, 0);
    expected.draw(*below);
    expected.draw(*top);
    EXPECT_EQ(compare(window.capture(), expected), "");
}

TEST(LayerViewport, CreatingReplacesAndSortsDeletingShowsWhatWasUnder)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    // The second layer 4, created two lines below, replaces this one instead of adding a third
    // entry, so the list keeps two layers.
    makeLayer(viewport, 4, 10, 10, 0, 0, 16, 10, 1);
    makeLayer(viewport, 2, 10, 10, 0, 0, 16, -1, 2);
    makeLayer(viewport, 4, 10, 10, 0, 0, 16, 1, 3);
    std::vector<int32_t> order;
    // The list is walked from head for count nodes. The order it yields is the drawing order,
    // sorted by priority.
    auto* node = viewport.layerList.head();
    for (int32_t i = 0; i < viewport.layerList.count; ++i, node = node->next)
        order.push_back(node->item->number);
    // Layer 4 now has priority 1 and layer 2 has priority 2, taken from its number, so layer 4
    // comes first.
    EXPECT_EQ(order, (std::vector<int32_t> { 4, 2 }));
    EXPECT_EQ(viewport.layer(2)->priority, 2);

    viewport.showLayer(2, 255, -1);
    viewport.updateLayer(2, 1);
    viewport.deleteLayer(2, 1);
    EXPECT_EQ(viewport.layer(2), nullptr);
    // Deleting a layer also frees its number in the allocation bits.
    EXPECT_FALSE(viewport.allocation.test(2));
    // Layer 4 was never shown; with no background the picture is black.
    EXPECT_EQ(compare(window.capture(), Picture {}), "");
}

TEST(LayerViewport, BadInputIsIgnored)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCLayerSurface* layer = makeLayer(viewport, 1, 20, 20, 5, 5, 16, -1, 1);
    viewport.showLayer(1, 255, -1);
    viewport.updateLayer(-1, 1);
    Picture expected;
    expected.draw(*layer);

    // Number 224 is refused. Since setMask below covers 0 to 223, the valid layer numbers appear
    // to end at 223.
    EXPECT_EQ(viewport.createLayer(224, 8, 8, 0, 0, 8, 8, 0, 0, 8, 8, 0, 0, -2, 16, -1, 0x80), nullptr);
    EXPECT_EQ(viewport.createLayer(-3, 8, 8, 0, 0, 8, 8, 0, 0, 8, 8, 0, 0, -2, 16, -1, 0x80), nullptr);
    // The viewport refuses a huge width in the sixth argument.
    EXPECT_EQ(viewport.createLayer(6, 8, 8, 0, 0, 0x7FFFFFFF, 8, 0, 0, 8, 8, 0, 0, -2, 16, -1, 0x80), nullptr);
    // Each of these numbers is out of range or free. Every call here has to leave layer 1 and the
    // screen untouched.
    for (int32_t number : { 224, 1000, -7, 50 /* free */ }) {
        viewport.showLayer(number, 10, 16);
        viewport.setOpacity(number, 3);
        viewport.fadeLayer(number, 0, 16, 1, 1);
        viewport.presentLayer(number, 40);
        viewport.deleteLayer(number, 1);
        viewport.moveLayer(number, 3, 3, 1);
    }
    // Levels 17 and -1 are outside the accepted range, and so are the step of 0 and the target of
    // 17 in the fades below. Layer 1 therefore keeps level 16.
    viewport.setOpacity(1, 17);
    viewport.setOpacity(1, -1);
    viewport.fadeLayer(1, 16, 0, 0, 1);
    viewport.fadeLayer(1, 16, 17, 1, 1);
    EXPECT_EQ(layer->level, 16);
    // These rectangles are inverted, empty or at the ends of the int32 range. Each update and
    // transition has to cope with them.
    viewport.update(FCRect(50, 50, 10, 10), 1);
    viewport.update(FCRect(5, 5, 5, 5), 1);
    viewport.transition(FCRect(30, 30, 30, 90), 40);
    viewport.update(FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 1);
    viewport.transition(FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 10);
    viewport.setMask(8, new FCVSurface(4, 4), 0, 223);
    // Coordinates at the ends of the range, self-links and rings of links
    // (opacity and drawing together), links to free layers.
    FCVSurface24 background = patternBackground();
    // Positions near INT32_MAX and INT32_MIN test arithmetic that could overflow when the viewport
    // clips or moves layers.
    ASSERT_NE(viewport.createLayer(7, 10, 10, 0, 0, 10, 10, INT32_MAX - 5, INT32_MIN, 10, 10, INT32_MAX - 2,
                  INT32_MIN + 1, -2, 16, -1, 0x80),
        nullptr);
    ASSERT_NE(
        viewport.createLayer(9, 10, 10, 0, 0, 10, 10, INT32_MIN, INT32_MAX - 3, 10, 10, 0, 0, -2, 16, -1, 0), nullptr);
    for (int32_t number : { 7, 9 })
        viewport.showLayer(number, 255, -1);
    for (int32_t from : { 1, 7, 9 })
        for (int32_t to : { 1, 7, 9, 50, 224, -1 })
            viewport.linkLayer(from, to, 3);
    viewport.setOpacity(7, 16);
    viewport.moveLayer(7, INT32_MAX, INT32_MAX, 1);
    viewport.moveLayer(9, INT32_MIN, INT32_MIN, 1);
    viewport.setBackground(&background, INT32_MAX, INT32_MIN);
    viewport.updateLayer(-1, 1);
    viewport.setBackground(&background, INT32_MIN, INT32_MAX - 10);
    viewport.updateLayer(7, 1);
    // Once the background is removed, the uncovered screen is black again, which is what expected
    // assumes.
    viewport.setBackground(nullptr, 0, 0);
    viewport.fadeLayer(9, 16, 16, 4, 0); // 9 shares its level with 1
    viewport.deleteLayer(7, 1);
    viewport.deleteLayer(9, 1);
    // Layer 1's link count is zero, so deleting 7 and 9 removed the links to them, and 1's links
    // to itself and to invalid numbers were not kept.
    EXPECT_EQ(layer->links.count, 0);
    viewport.updateLayer(-1, 1);
    EXPECT_EQ(compare(window.capture(), expected), "");
}

TEST(LayerViewport, EveryEffectEndsOnTheWholeNewPicture)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCVSurface24 background = patternBackground();
    viewport.setBackground(&background, 3, 3);
    FCLayerSurface* layer = makeLayer(viewport, 8, 70, 50, 30, 20, 16, -1, 9);
    viewport.updateLayer(-1, 1);
    // Each effect is shown and then checked once showLayer has returned.
    for (int32_t effect : { 0, 9, 10, 20, 23, 26, 31, 36, 38, 45, 49, 50, 52, 60 }) {
        viewport.hideLayer(8, 1);
        viewport.showLayer(8, effect, 16);
        // A null transform means the effect has finished by the time showLayer returns.
        EXPECT_EQ(layer->transform, nullptr);
        Picture expected;
        expected.fromBackground(background, 3, 3);
        expected.draw(*layer);
        EXPECT_EQ(compare(window.capture(), expected), "") << "effect " << effect;
    }
}

TEST(LayerViewport, StormOfOperationsWhileTheWindowIsRepaintedResizedAndClosed)
{
    // The overlay picture and the film strip outlive the viewport.
    FCVSurface24 overlay = patternBackground();
    // The strip and overlay are declared before window, so they are destroyed after it. Animation
    // areas and overlays that still refer to them stay valid until the viewport has gone.
    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 32, 16, nullptr));
    // The 32 by 16 strip is split with 2.
    strip.split(2);
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    std::atomic<bool> done { false };
    std::atomic<int32_t> progress { 0 };
    // The scenario thread calls the viewport while the test thread resizes, repaints and finally
    // destroys its window.
    TestThread scenario([&] {
        // A fixed seed makes the same sequence of calls on every run.
        std::mt19937 random(20261211);
        auto pick = [&](int32_t low, int32_t high) {
            // pick returns a value in [low, high], inclusive at both ends. pick(-2, 230), for
            // example, yields 233 values, including numbers below 0 and above 223.
            return static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1)) + low;
        };
        for (int32_t i = 0; i < 4000; ++i) {
            const int32_t number = pick(-2, 230);
            // No case is written for 9, so pick value 9 goes to the default branch along with any
            // other unlisted value.
            switch (pick(0, 13)) {
            case 0:
                makeLayer(viewport, number, pick(1, 90), pick(1, 90), pick(-50, 200), pick(-50, 150), pick(-3, 20),
                    pick(-5, 50), i, pick(0, 1) ? -2 : 0);
                break;
            case 1:
                viewport.deleteLayer(number, pick(0, 1));
                break;
            case 2:
                viewport.showLayer(number, 255, pick(-1, 17));
                break;
            case 3:
                viewport.hideLayer(number, 1);
                break;
            case 4:
                viewport.setOpacity(number, pick(-1, 17));
                break;
            case 5:
                viewport.moveLayer(number, pick(-100, 300), pick(-100, 300), 1);
                break;
            case 6:
                viewport.update(FCRect(pick(-50, 200), pick(-50, 200), pick(-50, 300), pick(-50, 300)), 1);
                break;
            case 7:
                viewport.linkLayer(number, pick(0, 223), static_cast<uint32_t>(pick(0, 3)));
                break;
            case 8:
                if (pick(0, 1))
                    viewport.holdDisplay();
                else
                    viewport.releaseDisplay(1);
                break;
            case 10:
                viewport.fadeLayer(number, pick(-1, 17), pick(-1, 17), pick(0, 9), 0);
                break;
            // Only iterations that are multiples of 200 present an effect, which caps the number
            // of effects at 20 over 4000 iterations.
            case 11:
                // Effects pace their steps: a few of them only.
                if (i % 200 == 0)
                    viewport.presentLayer(number, pick(0, 1) ? pick(26, 37) : pick(10, 23));
                break;
            case 12:
                if (FCLayerSurface* layer = viewport.layer(number)) {
                    // addOverlay is called on the layer's own list rather than through a viewport
                    // method, so the viewport's lock is taken around it.
                    FCLock hold(&viewport.lock);
                    layer->overlays.addOverlay(pick(0, 3), pick(-2, 2), 0x81, 0, 0, &overlay, 0, 0, -1, -1,
                        pick(-20, 80), pick(-20, 80), pick(-1, 30), pick(-1, 30));
                }
                break;
            case 13:
                // attach can refuse, for example for an invalid number, and returns null when it
                // does.
                if (FCAnimationArea* area = FCAnimationArea::attach(
                        viewport, number, pick(-10, 40), pick(-10, 40), pick(0, 60), pick(0, 60))) {
                    area->setFrames(&strip);
                    area->addSequence(
                        pick(0, 1) ? "ab" : "2[ab].", pick(0, 1) != 0, pick(-5, 5), 0, pick(0, 1) != 0, false);
                    area->start(pick(0, 1) != 0);
                }
                break;
            default:
                viewport.updateLayer(number, 1);
                break;
            }
            progress = i;
        }
        done = true;
    });
    std::mt19937 random(7);
    // The seed 7 fixes the closing point somewhere between 1000 and 2999 iterations.
    const int32_t closeAt = 1000 + static_cast<int32_t>(random() % 2000);
    bool closed = false;
    while (!done.load()) {
        // The handle is read on every pass, because the child window can be destroyed while this
        // loop runs.
        HWND child = reinterpret_cast<HWND>(viewport.handle);
        if (!closed && progress.load() >= closeAt) {
            // DestroyWindow has to run on the thread that created the window, so the call goes
            // through onWindowThread.
            window.onWindowThread([&] { DestroyWindow(reinterpret_cast<HWND>(viewport.handle)); });
            closed = true;
        } else if (child) {
            // The child window is resized to between 40 and 199 pixels wide and between 30 and 149
            // high. RDW_UPDATENOW makes it repaint before RedrawWindow returns.
            SetWindowPos(child, nullptr, 0, 0, 40 + random() % 160, 30 + random() % 120,
                SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        Sleep(1);
    }
    scenario.join();
    EXPECT_TRUE(closed);
    // Once its window has been destroyed, the viewport reports that it is no longer live.
    EXPECT_FALSE(viewport.isLive());
    // The viewport goes while its animation areas may still run.
    window.close();
}

// A scenario module asks the window thread for a viewport (kind 14), fills
// it from the scenario thread and the game's window shows the picture.
TEST(LayerViewport, ScenarioModuleGetsAViewportThroughAWindowRequest)
{
    GameFolder folder;
    // The ini file names the window class, the title, the scenario DLL and its entry. RunningGame
    // starts the game from this folder.
    folder.writeFile(L"Lumivex.ini",
        "[setting]\r\nCLASS=" + testClassName()
            + "\r\nTITLE=Lumivex Test\r\n[release]\r\nscenario=layers.dll\r\nentry=layerViewport\r\n");
    RunningGame game(folder);
    // The game's trace supplies the viewport window, and describe gives its output for the failure
    // messages.
    HWND picture = game.tracedWindow("viewport");
    ASSERT_NE(picture, nullptr) << game.describe();
    wchar_t className[32] {};
    GetClassNameW(picture, className, 32);
    // The window the module got is a viewport of this class.
    EXPECT_STREQ(className, L"FCViewport24");
    // The module captured its window once the fade had ended: the layer was
    // centred by its tile size, (160 - 80) / 2 and (120 - 60) / 2, red over
    // the green background.
    EXPECT_NE(game.describe().find("pixels 255 255 65280 65280\n"), std::string::npos) << game.describe();
}

namespace {

// Records each update's layer level and present flag, and counts the
// background copies.
class Probe : public FCLayerViewportProbe {
public:
    Probe(int32_t watched)
        : number(watched)
    {
        // The probe is registered statically for every FCLayerViewport, so only one Probe may
        // exist at a time. Its destructor clears the registration.
        FCLayerViewport::setProbe(this);
    }
    ~Probe() override { FCLayerViewport::setProbe(nullptr); }
    void updated(FCLayerViewport& viewport, const FCRect&, int32_t present) override
    {
        // layers is indexed by layer number. The watched layer's level is recorded as it stands at
        // each update.
        const FCLayerSurface& layer = viewport.layers[number];
        levels.push_back(layer.level);
        presents.push_back(present);
    }
    // Counts each copy of the background into the picture. The rectangle is not used.
    void backgroundCopied(FCLayerViewport&, const FCRect&) override { ++copies; }
    int32_t number;
    std::vector<int32_t> levels, presents;
    int32_t copies = 0;
};

} // namespace

TEST(LayerViewport, FadeSetsAndPresentsEachLevelAndAHeldFadeOnlyItsTarget)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    // The layer starts at level 16.
    makeLayer(viewport, 1, 40, 40, 10, 10, 16, -1, 41);
    viewport.showLayer(1, 255, -1);
    {
        // Each Probe is scoped, so it is unregistered before the next one is created.
        Probe probe(1);
        viewport.fadeLayer(1, 16, 0, 3, 0);
        // A fade from 16 to 0 in steps of 3 updates at 16, 13, 10, 7, 4 and 1. It then stops at
        // the target 0 instead of going on to -2, and every step is presented.
        EXPECT_EQ(probe.levels, (std::vector<int32_t> { 16, 13, 10, 7, 4, 1, 0 }));
        EXPECT_EQ(probe.presents, (std::vector<int32_t> { 1, 1, 1, 1, 1, 1, 1 }));
    }
    {
        Probe probe(1);
        viewport.holdDisplay();
        // While held, the fade skips its intermediate steps and reports a single update at its
        // target of 16.
        viewport.fadeLayer(1, 0, 16, 3, 0);
        EXPECT_EQ(probe.levels, std::vector<int32_t> { 16 });
        EXPECT_EQ(probe.presents, std::vector<int32_t> { 1 });
        viewport.releaseDisplay(1);
    }
}

TEST(LayerViewport, NoBackgroundIsCopiedUnderAFullScreenOpaqueTopLayer)
{
    ViewportWindow window;
    FCLayerViewport& viewport = *window.viewport;
    FCVSurface24 background = patternBackground();
    viewport.setBackground(&background, 0, 0);
    makeLayer(viewport, 1, 50, 50, 0, 0, 16, -1, 51);
    viewport.showLayer(1, 255, -1);
    Probe probe(1);
    // Layer 1 covers only 50 by 50 pixels, so the full update copies the background once.
    viewport.updateLayer(-1, 1);
    EXPECT_EQ(probe.copies, 1);
    makeLayer(viewport, 2, kWidth, kHeight, 0, 0, 16, -1, 52);
    viewport.showLayer(2, 255, -1);
    probe.copies = 0;
    // Layer 2 is opaque and covers the whole window. Neither the full update nor the partial one
    // copies any background.
    viewport.updateLayer(-1, 1);
    viewport.update(FCRect(5, 5, 20, 20), 1);
    EXPECT_EQ(probe.copies, 0);
    // At level 15 it covers nothing for sure: the background is copied again.
    viewport.setOpacity(2, 15);
    viewport.update(FCRect(5, 5, 20, 20), 1);
    // At level 15, layer 2 no longer counts as covering the window, so the partial update copies
    // the background once.
    EXPECT_EQ(probe.copies, 1);
}
