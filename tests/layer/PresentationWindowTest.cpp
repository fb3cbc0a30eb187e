// The layer viewport's picture scaled into its presentation window, read
// back from a real window and compared with what the scaling kernels and
// the dirty-rectangle mapping give for the same picture and updates.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "layer/DisplayMode.h"
#include "layer/FCD3DPresenter.h"
#include "layer/FCLayerViewport.h"
#include "support/TestThread_win32.h"
#include "surface/Resample.h"

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

// A top-level window with a layer viewport child, owned by a window thread
// of its own, as the game's window thread owns them; the test drives the
// viewport from its own thread, as the scenario thread does.
class Stage {
public:
    Stage()
    {
        thread = std::make_unique<TestThread>([this] { run(); });
        while (!ready.load())
            Sleep(1);
    }
    ~Stage() { close(); }

    void close()
    {
        if (!thread)
            return;
        SendMessageW(parent, WM_CLOSE, 0, 0);
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        thread->join();
        thread.reset();
    }
    void deleteViewport()
    {
        delete viewport;
        viewport = nullptr;
    }

    HWND presentation() const
    {
        FCWindow* shower = viewport->presentationWindow;
        return shower ? reinterpret_cast<HWND>(shower->handle) : nullptr;
    }
    // Resizes the presentation window on its own thread; its repaint shows
    // the whole picture again.
    void resizePresentation(int32_t w, int32_t h)
    {
        SetWindowPos(presentation(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        settle();
    }
    // Lets pending paints run.
    void settle()
    {
        SendMessageW(parent, WM_NULL, 0, 0);
        Sleep(30);
        RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendMessageW(parent, WM_NULL, 0, 0);
    }

    FCLayerViewport* viewport = nullptr;
    HWND parent = nullptr;

private:
    void run()
    {
        threadId = GetCurrentThreadId();
        WNDCLASSW wc {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumivexPresentationTestParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 20, 20, 400, 320, nullptr,
            nullptr, wc.hInstance, nullptr);
        viewport = new FCLayerViewport(parent, 0, 0, kWidth, kHeight);
        viewport->createAndShow(SW_SHOW);
        UpdateWindow(parent);
        ready = true;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    std::unique_ptr<TestThread> thread;
    std::atomic<DWORD> threadId { 0 };
    std::atomic<bool> ready { false };
};

// Pixels top-down, four bytes each (blue, green, red, unused).
struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bytes;
    Image(int32_t width, int32_t height)
        : w(width)
        , h(height)
        , bytes(size_t(width) * height * 4)
    {
    }
    uint8_t* at(int32_t x, int32_t y) { return &bytes[(size_t(y) * w + x) * 4]; }
    uint32_t rgb(int32_t x, int32_t y) const
    {
        const uint8_t* p = &bytes[(size_t(y) * w + x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

// What the window shows, read back as 0xRRGGBB.
Image captureClient(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    Image out(client.right, client.bottom);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = out.w;
    info.bmiHeader.biHeight = -out.h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, out.w, out.h, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(out.bytes.data(), bits, out.bytes.size());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return out;
}

std::string firstDifference(const Image& shown, const Image& expected)
{
    if (shown.w != expected.w || shown.h != expected.h)
        return "size " + std::to_string(shown.w) + "x" + std::to_string(shown.h);
    for (int32_t y = 0; y < shown.h; ++y)
        for (int32_t x = 0; x < shown.w; ++x)
            if (shown.rgb(x, y) != expected.rgb(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + " shown " + std::to_string(shown.rgb(x, y))
                    + " expected " + std::to_string(expected.rgb(x, y));
    return "";
}

// A full-size 24-bit layer; its pattern changes by seed.
FCLayerSurface* pictureLayer(FCLayerViewport& viewport)
{
    return viewport.createLayer(
        0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, -2, 16, 0, 0x80);
}

void paintPattern(FCLayerSurface& layer, const FCRect& area, uint32_t seed)
{
    std::mt19937 random(seed);
    FCVSurface24& image = *layer.image.surface24();
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            uint8_t* p = image.pixelAt(x, y);
            // Smooth ramps with some noise, so that every kernel has work.
            p[0] = uint8_t(x * 3 + (random() & 15));
            p[1] = uint8_t(y * 2 + seed * 40);
            p[2] = uint8_t((x ^ y) + (random() & 63));
            p[3] = 0;
        }
}

Image pictureOf(FCLayerViewport& viewport)
{
    Image out(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        std::memcpy(out.at(0, y), viewport.backSurface.pixelAt(0, y), size_t(kWidth) * 4);
    return out;
}

// The picture layer, patterned, shown and on the screen.
FCLayerSurface* showPicture(FCLayerViewport& viewport, uint32_t seed)
{
    FCLayerSurface* layer = pictureLayer(viewport);
    if (!layer)
        return nullptr;
    paintPattern(*layer, FCRect(0, 0, kWidth, kHeight), seed);
    viewport.showLayer(0, 255, 16);
    viewport.updateLayer(-1, 1);
    return layer;
}

// The presentation after one mapped piece, as the kernels make it.
void scalePiece(Image& shown, Image& picture, uint32_t method, const FCRect& dirty)
{
    const MappedRect m = mapDirtyRect(dirty, kWidth, kHeight, shown.w, shown.h, 4, false);
    const FCRect& s = m.source;
    const FCRect& d = m.destination;
    const int32_t sw = s.width(), sh = s.height(), dw = d.width(), dh = d.height();
    const ptrdiff_t pictureStride = ptrdiff_t(picture.w) * 4, shownStride = ptrdiff_t(shown.w) * 4;
    Resample::Outcome outcome;
    if (method == kResizeQuality) {
        outcome = Resample::resample(
            shown.at(d.left, d.top), shownStride, dw, dh, picture.at(s.left, s.top), pictureStride, sw, sh);
    } else {
        Image piece(dw, dh);
        outcome = Resample::fallbackScale(
            piece.at(0, 0), ptrdiff_t(dw) * 4, dw, dh, picture.at(s.left, s.top), pictureStride, sw, sh);
        if (outcome == Resample::Outcome::Done)
            for (int32_t y = 0; y < dh; ++y)
                std::memcpy(shown.at(d.left, d.top + y), piece.at(0, y), size_t(dw) * 4);
    }
    if (outcome == Resample::Outcome::NoResampleNeeded)
        for (int32_t y = 0; y < dh; ++y)
            std::memcpy(shown.at(d.left, d.top + y), picture.at(s.left, s.top + y), size_t(dw) * 4);
}

FCDisplayMode windowRecord(uint32_t method, uint32_t options = 0)
{
    FCDisplayMode record {};
    record.flags = FCDisplayMode::kValid | FCDisplayMode::kResizable | method | FCDisplayMode::kScaleInWindow;
    record.direct3DOptions = options;
    return record;
}

// The quality and balance methods: a first whole picture, then a series of
// dirty rectangles each scaled as mapped, read back after every step.
void checkSoftwareMethod(uint32_t flag, uint32_t method)
{
    Stage stage;
    FCLayerViewport& viewport = *stage.viewport;
    FCLayerSurface* layer = showPicture(viewport, 1);
    ASSERT_NE(layer, nullptr);

    ASSERT_EQ(viewport.applyDisplayMode(reinterpret_cast<FCWindowHandle>(stage.parent), 0, windowRecord(flag)), method);
    ASSERT_NE(stage.presentation(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(viewport.handle)));
    // 1.5 times the picture: the widened pieces land on whole pixels.
    stage.resizePresentation(240, 180);
    Image picture = pictureOf(viewport);
    Image expected(240, 180);
    scalePiece(expected, picture, method, FCRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(firstDifference(captureClient(stage.presentation()), expected), "") << "whole picture";

    const FCRect updates[] = { FCRect(10, 12, 40, 30), FCRect(150, 100, 160, 120), FCRect(0, 0, 3, 120),
        FCRect(61, 47, 62, 48), FCRect(70, 20, 130, 90) };
    uint32_t seed = 2;
    for (const FCRect& rect : updates) {
        paintPattern(*layer, rect, seed++);
        viewport.update(rect, 1);
        stage.settle();
        picture = pictureOf(viewport);
        scalePiece(expected, picture, method, rect);
        EXPECT_EQ(firstDifference(captureClient(stage.presentation()), expected), "")
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }

    // Smaller than the picture: the whole picture scaled down at once.
    stage.resizePresentation(100, 75);
    paintPattern(*layer, FCRect(20, 20, 30, 30), seed++);
    viewport.update(FCRect(20, 20, 30, 30), 1);
    stage.settle();
    EXPECT_TRUE(viewport.resizeFlags.load() & FCLayerViewport::kPresentationSmaller);
    picture = pictureOf(viewport);
    Image small(100, 75);
    if (method == kResizeQuality)
        Resample::resample(small.at(0, 0), 400, 100, 75, picture.at(0, 0), kWidth * 4, kWidth, kHeight);
    else
        Resample::fallbackScale(small.at(0, 0), 400, 100, 75, picture.at(0, 0), kWidth * 4, kWidth, kHeight);
    EXPECT_EQ(firstDifference(captureClient(stage.presentation()), small), "") << "smaller";

    // Back to no scaling: the viewport shows the picture itself again.
    FCDisplayMode none = windowRecord(flag);
    none.flags &= ~FCDisplayMode::kScaleInWindow;
    EXPECT_EQ(viewport.applyDisplayMode(reinterpret_cast<FCWindowHandle>(stage.parent), 0, none), 0u);
    EXPECT_EQ(stage.presentation(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(reinterpret_cast<HWND>(viewport.handle)));
    stage.settle();
    EXPECT_EQ(firstDifference(captureClient(reinterpret_cast<HWND>(viewport.handle)), pictureOf(viewport)), "");
    stage.close();
    stage.deleteViewport();
}

} // namespace

TEST(PresentationWindow, QualityShowsTheLanczosPiecesOfEveryUpdate)
{
    checkSoftwareMethod(FCDisplayMode::kQuality, kResizeQuality);
}

TEST(PresentationWindow, BalanceShowsTheFallbackScalerPiecesOfEveryUpdate)
{
    checkSoftwareMethod(FCDisplayMode::kBalance, kResizeBalance);
}

TEST(PresentationWindow, SpeedShowsWhatTheSystemsStretchGives)
{
    Stage stage;
    FCLayerViewport& viewport = *stage.viewport;
    FCLayerSurface* layer = showPicture(viewport, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(viewport.applyDisplayMode(
                  reinterpret_cast<FCWindowHandle>(stage.parent), 0, windowRecord(FCDisplayMode::kSpeed)),
        kResizeSpeed);
    stage.resizePresentation(320, 240);
    // The system's stretch of the whole picture into a bitmap of the
    // window's size.
    Image picture = pictureOf(viewport);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 320;
    info.bmiHeader.biHeight = -240;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAPINFO from = info;
    from.bmiHeader.biWidth = kWidth;
    from.bmiHeader.biHeight = -kHeight;
    SetStretchBltMode(memory, COLORONCOLOR);
    StretchDIBits(memory, 0, 0, 320, 240, 0, 0, kWidth, kHeight, picture.bytes.data(), &from, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    Image expected(320, 240);
    std::memcpy(expected.bytes.data(), bits, expected.bytes.size());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EXPECT_EQ(firstDifference(captureClient(stage.presentation()), expected), "");
    // Twice the size: every picture pixel becomes a 2 x 2 block.
    for (int32_t y = 0; y < 240; y += 37)
        for (int32_t x = 0; x < 320; x += 23)
            EXPECT_EQ(expected.rgb(x, y), picture.rgb(x / 2, y / 2));
    stage.close();
    stage.deleteViewport();
}

TEST(PresentationWindow, ScalingBitClearShowsUnscaledAndDirect3DFallsBack)
{
    Stage stage;
    FCLayerViewport& viewport = *stage.viewport;
    FCLayerSurface* layer = showPicture(viewport, 3);
    ASSERT_NE(layer, nullptr);
    const FCWindowHandle parent = reinterpret_cast<FCWindowHandle>(stage.parent);

    FCDisplayMode fullScreenOnly = windowRecord(FCDisplayMode::kQuality);
    fullScreenOnly.flags ^= FCDisplayMode::kScaleInWindow | FCDisplayMode::kScaleInFullScreen;
    EXPECT_EQ(viewport.applyDisplayMode(parent, 0, fullScreenOnly), 0u);
    EXPECT_EQ(stage.presentation(), nullptr);
    // The same record in full-screen use scales; and the smaller window bit
    // of a record with exact edges is kept apart from them.
    fullScreenOnly.flags |= FCDisplayMode::kExactEdges;
    EXPECT_EQ(viewport.applyDisplayMode(parent, 0x100, fullScreenOnly), kResizeQuality);
    EXPECT_NE(stage.presentation(), nullptr);
    EXPECT_TRUE(viewport.resizeFlags.load() & FCLayerViewport::kExactEdges);

    // Direct3D with shader method 2 (Lanczos-3, shader model 3.0) and
    // texture filter 4: the effect where the device has shader model 3.0;
    // on a device reporting 2.0 the texture-filter method (0x20, filtering
    // by the record's filter 4).
    EXPECT_EQ(viewport.applyDisplayMode(parent, 0, windowRecord(FCDisplayMode::kDirect3D, 0x0204)), 0x42u);
    FCD3DPresenter::forceShaderModel2(true);
    EXPECT_EQ(viewport.applyDisplayMode(parent, 1, windowRecord(FCDisplayMode::kDirect3D, 0x0204)), 0x20u);
    FCD3DPresenter::forceShaderModel2(false);
    EXPECT_NE(stage.presentation(), nullptr);

    // Direct3D that cannot be set up: neither the effect nor the texture
    // filter is there, and no software method stands in.
    FCD3DPresenter::forceDeviceFailure(true);
    EXPECT_EQ(viewport.applyDisplayMode(parent, 1, windowRecord(FCDisplayMode::kDirect3D, 0x0204)), 0u);
    EXPECT_EQ(stage.presentation(), nullptr);
    EXPECT_EQ(viewport.applyDisplayMode(parent, 1, windowRecord(FCDisplayMode::kDirect3D, 0x0007)), 0u);
    EXPECT_EQ(stage.presentation(), nullptr);
    FCD3DPresenter::forceDeviceFailure(false);
    EXPECT_TRUE(IsWindowEnabled(reinterpret_cast<HWND>(viewport.handle)));
    stage.settle();
    EXPECT_EQ(firstDifference(captureClient(reinterpret_cast<HWND>(viewport.handle)), pictureOf(viewport)), "");
    stage.close();
    stage.deleteViewport();
}

// A device lost while presenting: the effect gives way to the texture
// filter, which, lost in its turn, gives way to the unscaled picture.
TEST(PresentationWindow, ALostDeviceDegradesStepByStep)
{
    Stage stage;
    FCLayerViewport& viewport = *stage.viewport;
    ASSERT_NE(showPicture(viewport, 3), nullptr);
    const FCWindowHandle parent = reinterpret_cast<FCWindowHandle>(stage.parent);
    ASSERT_EQ(viewport.applyDisplayMode(parent, 0, windowRecord(FCDisplayMode::kDirect3D, 0x0204)), 0x42u);
    for (const uint32_t after : { 0x20u, 0u }) {
        FCD3DPresenter::forceLostDevice(1);
        InvalidateRect(stage.presentation(), nullptr, FALSE);
        stage.settle();
        EXPECT_EQ(viewport.resizeMethod, after);
    }
    FCD3DPresenter::forceLostDevice(0);
    stage.close();
    stage.deleteViewport();
}

TEST(PresentationWindow, ModeChangesDuringAnUpdateStormAndClosingAtRandomMoments)
{
    std::mt19937 random(17);
    for (int round = 0; round < 3; ++round) {
        Stage stage;
        FCLayerViewport& viewport = *stage.viewport;
        ASSERT_NE(showPicture(viewport, 5), nullptr);
        std::atomic<bool> storming { true };
        std::atomic<int> updates { 0 };
        TestThread storm([&] {
            std::mt19937 r(round);
            while (storming.load()) {
                const int32_t x = int32_t(r() % kWidth), y = int32_t(r() % kHeight);
                viewport.update(FCRect(x, y, x + 1 + int32_t(r() % 40), y + 1 + int32_t(r() % 40)), 1);
                ++updates;
            }
        });
        const uint32_t methods[]
            = { FCDisplayMode::kQuality, FCDisplayMode::kBalance, FCDisplayMode::kSpeed, 0, FCDisplayMode::kDirect3D };
        const DWORD start = GetTickCount();
        const DWORD closeAfter = 200 + random() % 600;
        while (GetTickCount() - start < closeAfter) {
            FCDisplayMode record = windowRecord(methods[random() % 5], random() % 2 ? 0x0204 : 0);
            if (random() % 4 == 0)
                record.flags &= ~FCDisplayMode::kScaleInWindow;
            viewport.applyDisplayMode(reinterpret_cast<FCWindowHandle>(stage.parent), random() % 2, record);
            if (HWND shower = stage.presentation())
                SetWindowPos(shower, nullptr, 0, 0, 80 + random() % 300, 60 + random() % 240,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The windows go while updates keep coming.
        stage.close();
        Sleep(50);
        storming = false;
        storm.join();
        EXPECT_GT(updates.load(), 0);
        stage.deleteViewport();
    }
}
