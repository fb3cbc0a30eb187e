/*
 * Checks the Direct3D presenter by drawing and reading back. Each drawing test paints a 160 x 120
 * picture, presents it into a borderless window and reads the frame back from the device. It then
 * compares the frame channel by channel with a reference scaling computed in the test: point,
 * separable bilinear or bicubic, or the Resample Lanczos-3 routine. The PresenterTest fixture owns
 * the presenter and its window. Its TearDown releases the device and clears the three forcing
 * switches, so a test that forces shader model 2, a device failure or a missing effect library
 * leaves later tests unaffected. The intercepted message box drives the effect-library warning
 * without a user.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/UxMessageBox.h"
#include "layer/FCD3DPresenter.h"
#include "surface/FCVSurface24.h"
#include "surface/Resample.h"
#include "window/FCResourceModule.h"

// The Direct3D presenter under Wine's wined3d on the virtual display: what
// each path draws is read back from the device and compared with the same
// scaling computed here (point, bilinear, bicubic) or by the software
// Lanczos-3 kernel, within stated tolerances.
namespace {

// The window sizes used below are multiples of this picture: 320 x 240 is exactly twice, and 400 x
// 300 is 2.5 times.
constexpr int32_t kPictureWidth = 160, kPictureHeight = 120;

// Plain ints, so that weighted sums and channel differences never wrap as uint8_t would.
struct Pixel {
    int b, g, r;
};

// A picture with smooth ramps, a fine wave and hard-edged blocks, so that
// the filters give clearly different results.
void paint(FCVSurface24& picture)
{
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            uint8_t* p = picture.pixelAt(x, y);
            // A 10-pixel checkerboard in channel 0. For example, (15, 3) gives 1 + 0 = 1, which is
            // odd, so 20; (25, 12) gives 2 + 1 = 3, so also 20. Its hard edges are where point and
            // linear filtering differ most.
            const bool block = ((x / 10) + (y / 10)) % 2 == 0;
            p[0] = static_cast<uint8_t>(block ? 230 : 20);
            // A ramp from 0 at the left column to 255 at the right one, so smooth filters should
            // agree closely there.
            p[1] = static_cast<uint8_t>(x * 255 / (picture.width() - 1));
            // A wave with a period under seven pixels in x, fine enough that each filter blurs it
            // by a different amount.
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.9) * std::cos(y * 0.6));
            // compare looks only at channels 0 to 2, so this byte never affects a result.
            p[3] = 0;
        }
}

// Clamping the coordinates repeats the edge pixels. With a 160-wide picture, x = -1 reads column 0
// and x = 160 reads column 159. This is how scaled gets its repeated edges for taps that fall
// outside the picture.
Pixel at(const FCVSurface24& s, int32_t x, int32_t y)
{
    x = std::clamp(x, 0, s.width() - 1);
    y = std::clamp(y, 0, s.height() - 1);
    const uint8_t* p = s.pixelAt(x, y);
    return { p[0], p[1], p[2] };
}

// Rounds to the nearest integer and clamps to 0..255, because the bicubic kernel's negative lobes
// can push a weighted sum past either end near hard edges.
void put(FCVSurface24& s, int32_t x, int32_t y, double b, double g, double r)
{
    uint8_t* p = s.pixelAt(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(std::lround(b), 0L, 255L));
    p[1] = static_cast<uint8_t>(std::clamp(std::lround(g), 0L, 255L));
    p[2] = static_cast<uint8_t>(std::clamp(std::lround(r), 0L, 255L));
    p[3] = 0;
}

// Separable scaling with pixel centres aligned and edges repeated; the
// kernel gives the weights of taps first .. first + count - 1 for a source
// position.
template <typename Kernel>
FCVSurface24 scaled(const FCVSurface24& from, int32_t dw, int32_t dh, int taps, Kernel kernel)
{
    FCVSurface24 out(dw, dh);
    for (int32_t j = 0; j < dh; ++j)
        for (int32_t i = 0; i < dw; ++i) {
            // Maps the centre of destination pixel i onto the source. At 2x, i = 0 gives 0.5 * 160
            // / 320 - 0.5 = -0.25. floor gives x0 = -1, so with two taps the weights are
            // kernel(-0.75) = 0.25 for x = -1 and kernel(0.25) = 0.75 for x = 0.
            const double sx = (i + 0.5) * from.width() / dw - 0.5;
            const double sy = (j + 0.5) * from.height() / dh - 0.5;
            const int32_t x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
            double sum[3] = {}, total = 0;
            for (int n = 0; n < taps; ++n)
                for (int m = 0; m < taps; ++m) {
                    // The taps run from x0 - taps / 2 + 1 to x0 + taps / 2: x0 and x0 + 1 for
                    // bilinear, and x0 - 1 to x0 + 2 for bicubic.
                    const int32_t x = x0 - taps / 2 + 1 + m, y = y0 - taps / 2 + 1 + n;
                    const double w = kernel(x - sx) * kernel(y - sy);
                    const Pixel p = at(from, x, y);
                    sum[0] += w * p.b;
                    sum[1] += w * p.g;
                    sum[2] += w * p.r;
                    total += w;
                }
            // Dividing by the summed weights keeps a flat area at its own value even if the
            // kernel's weights do not add up to exactly 1.
            put(out, i, j, sum[0] / total, sum[1] / total, sum[2] / total);
        }
    return out;
}

FCVSurface24 pointScaled(const FCVSurface24& from, int32_t dw, int32_t dh)
{
    FCVSurface24 out(dw, dh);
    for (int32_t j = 0; j < dh; ++j)
        for (int32_t i = 0; i < dw; ++i) {
            // Integer mapping with no centre offset: at 2x, destination i reads source i / 2, so
            // each source pixel becomes a 2 x 2 block.
            const Pixel p = at(from, i * from.width() / dw, j * from.height() / dh);
            put(out, i, j, p.b, p.g, p.r);
        }
    return out;
}

FCVSurface24 bilinearScaled(const FCVSurface24& from, int32_t dw, int32_t dh)
{
    // The tent kernel: weight 1 at distance 0, falling linearly to 0 at distance 1.
    return scaled(from, dw, dh, 2, [](double d) { return std::max(0.0, 1 - std::fabs(d)); });
}

FCVSurface24 bicubicScaled(const FCVSurface24& from, int32_t dw, int32_t dh)
{
    return scaled(from, dw, dh, 4, [](double d) {
        d = std::fabs(d);
        // The Keys cubic with a = -0.5: weight 1 at distance 0, 0 at distances 1 and 2, and
        // negative between 1 and 2.
        return d < 1 ? 1.5 * d * d * d - 2.5 * d * d + 1 : d < 2 ? -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2 : 0;
    });
}

FCVSurface24 lanczosScaled(const FCVSurface24& from, int32_t dw, int32_t dh)
{
    FCVSurface24 out(dw, dh);
    // Both surfaces are passed the same way, as their top row with the stride negated, so output
    // and input rows are walked in the same order.
    const Resample::Outcome outcome = Resample::resample(
        out.topRow(), -out.stride(), dw, dh, from.topRow(), -from.stride(), from.width(), from.height());
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(outcome, Resample::Outcome::Done);
    return out;
}

// How far apart two pictures are: the largest difference of a channel and
// the mean difference over all channels.
struct Difference {
    int largest = 0;
    double mean = 0;
    std::string where;
};

Difference compare(const FCVSurface24& a, const FCVSurface24& b)
{
    Difference d;
    // A size mismatch reports 256, more than any channel difference can be, so every EXPECT_LE on
    // largest fails.
    if (a.width() != b.width() || a.height() != b.height()) {
        d.largest = 256;
        d.where = "sizes differ";
        return d;
    }
    double total = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(a.pixelAt(x, y)[c] - b.pixelAt(x, y)[c]);
                total += diff;
                // The strict comparison keeps the first pixel with the largest difference as the
                // one reported in where.
                if (diff > d.largest) {
                    d.largest = diff;
                    d.where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c)
                        + ": " + std::to_string(a.pixelAt(x, y)[c]) + " vs " + std::to_string(b.pixelAt(x, y)[c]);
                }
            }
    // The mean is taken over all three channels of every pixel.
    d.mean = total / (3.0 * a.width() * a.height());
    return d;
}

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A borderless window of the given client size, the presenter's target.
class PresenterTest : public ::testing::Test {
protected:
    // Releases the device before the window it draws into is destroyed. The switch resets undo any
    // forcing a test left on, even when a failed ASSERT ended that test early.
    void TearDown() override
    {
        presenter.releaseDevice();
        FCD3DPresenter::forceShaderModel2(false);
        FCD3DPresenter::forceDeviceFailure(false);
        FCD3DPresenter::forceNoEffectLibrary(false);
        if (window)
            DestroyWindow(window);
    }

    HWND open(int32_t width, int32_t height)
    {
        // The static initialiser registers the class once per process; later fixtures reuse it,
        // and a failed registration shows as 0.
        static const ATOM registered = [] {
            WNDCLASSW c {};
            c.lpfnWndProc = plainProc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.lpszClassName = L"D3DPresenterTest";
            return RegisterClassW(&c);
        }();
        EXPECT_NE(registered, 0);
        window = CreateWindowExW(0, L"D3DPresenterTest", L"presenter", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Reads the presenter's last frame into a surface of the given size, which callers pass as the
    // window's client size.
    FCVSurface24 shown(int32_t width, int32_t height)
    {
        FCVSurface24 shot(width, height);
        EXPECT_TRUE(presenter.readBack(shot));
        return shot;
    }

    int32_t primary() { return presenter.monitors.primary; }

    FCD3DPresenter presenter;
    HWND window = nullptr;
};

TEST_F(PresenterTest, TextureFilterShowsThePictureWithTheChosenFilter)
{
    // The tests that compare drawn frames rely on the virtual display having a Direct3D device at
    // all; this fails first and plainly when it does not.
    ASSERT_TRUE(presenter.direct3DAvailable());
    FCVSurface24 picture(kPictureWidth, kPictureHeight);
    paint(picture);
    ASSERT_TRUE(presenter.setUpTextureFilter(open(320, 240), primary(), kPictureWidth, kPictureHeight));
    EXPECT_TRUE(presenter.hasDevice());
    EXPECT_FALSE(presenter.effectPath());
    EXPECT_EQ(presenter.deviceType(), 1);

    // Point sampling at twice the size: every pixel is its source pixel.
    presenter.setFilters(D3DTEXF_POINT, D3DTEXF_POINT);
    ASSERT_TRUE(presenter.present(picture, FCRect(0, 0, kPictureWidth, kPictureHeight)));
    const FCVSurface24 point = pointScaled(picture, 320, 240);
    Difference d = compare(shown(320, 240), point);
    // A tolerance of 1 allows only rounding differences from the device's sampling.
    EXPECT_LE(d.largest, 1) << d.where;

    // Linear filtering: the bilinear result, far from the point one.
    presenter.setFilters(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    ASSERT_TRUE(presenter.present(picture, FCRect(0, 0, kPictureWidth, kPictureHeight)));
    const FCVSurface24 linear = shown(320, 240);
    d = compare(linear, bilinearScaled(picture, 320, 240));
    EXPECT_LE(d.largest, 3) << d.where;
    // Checks that changing the filters on the existing device took effect: over 40 apart means the
    // frame is not still the point-sampled one.
    EXPECT_GT(compare(linear, point).largest, 40);
}

TEST_F(PresenterTest, OnlyTheDirtyPartIsCopiedOnceTheTextureHoldsThePicture)
{
    FCVSurface24 picture(kPictureWidth, kPictureHeight);
    paint(picture);
    ASSERT_TRUE(presenter.setUpTextureFilter(open(320, 240), primary(), kPictureWidth, kPictureHeight));
    // The first present copies everything, whatever the dirty rectangle.
    ASSERT_TRUE(presenter.present(picture, FCRect(0, 0, 1, 1)));
    EXPECT_LE(compare(shown(320, 240), pointScaled(picture, 320, 240)).largest, 1);

    // Then a change inside the dirty rectangle shows, one outside does not.
    FCVSurface24 changed(kPictureWidth, kPictureHeight);
    paint(changed);
    // Two changed regions: one exactly inside the dirty rectangle, and one in the bottom-right
    // corner that is outside it.
    for (int32_t y = 0; y < kPictureHeight; ++y)
        for (int32_t x = 0; x < kPictureWidth; ++x)
            if ((x >= 20 && x < 50 && y >= 30 && y < 60) || (x >= 150 && y >= 110))
                put(changed, x, y, 255, 0, 255);
    ASSERT_TRUE(presenter.present(changed, FCRect(20, 30, 50, 60)));
    FCVSurface24 expected(kPictureWidth, kPictureHeight);
    // The expected frame has only the dirty region changed. Any pixel from the corner region
    // reaching the texture would differ by far more than 1.
    paint(expected);
    for (int32_t y = 30; y < 60; ++y)
        for (int32_t x = 20; x < 50; ++x)
            put(expected, x, y, 255, 0, 255);
    const Difference d = compare(shown(320, 240), pointScaled(expected, 320, 240));
    EXPECT_LE(d.largest, 1) << d.where;
}

// Each compiled effect against the scaling it stands for, at 2.5 times.
struct EffectCase {
    int32_t resource;
    FCVSurface24 (*reference)(const FCVSurface24&, int32_t, int32_t);
    int largest;
    double mean;
};

TEST_F(PresenterTest, EachCompiledEffectLoadsAndPresentsItsScaling)
{
    // Each case lists the effect's resource number, its reference scaling, and the largest and
    // mean differences allowed for it.
    const EffectCase cases[] = {
        { 2000, lanczosScaled, 4, 0.6 },
        { 2001, bicubicScaled, 3, 0.6 },
        { 2002, bilinearScaled, 3, 0.6 },
    };
    FCVSurface24 picture(kPictureWidth, kPictureHeight);
    paint(picture);
    open(400, 300);
    std::vector<FCVSurface24> results;
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.resource);
        // Set-up finds the technique "Tech" and the five parameters, or fails.
        ASSERT_TRUE(presenter.setUpEffect(window, primary(), c.resource, kPictureWidth, kPictureHeight));
        EXPECT_TRUE(presenter.effectPath());
        ASSERT_TRUE(presenter.present(picture, FCRect(0, 0, kPictureWidth, kPictureHeight)));
        results.push_back(shown(400, 300));
        const Difference d = compare(results.back(), c.reference(picture, 400, 300));
        EXPECT_LE(d.largest, c.largest) << d.where;
        EXPECT_LE(d.mean, c.mean);
    }
    // The three are different filters.
    EXPECT_GT(compare(results[0], results[2]).largest, 10);
    EXPECT_GT(compare(results[1], results[2]).largest, 10);
}

// The shaders' tokens as the build's assembler made them, with their text.
struct ShaderSource {
    const char* name;
    const char* text;
    std::vector<uint32_t> tokens;
};
// Each entry holds a shader's name, its assembly text and the 32-bit tokens it is expected to
// assemble to.
const ShaderSource kShaders[] = {
#include "ShaderTokens.inc"
};

TEST_F(PresenterTest, TheBuildsAssemblerAgreesWithD3DX)
{
    // D3DX is loaded by name at run time and its assembler is looked up by symbol, so the test
    // needs no import library for it.
    HMODULE d3dx = LoadLibraryA("d3dx9_40.dll");
    ASSERT_NE(d3dx, nullptr);
    using Assemble
        = HRESULT(WINAPI*)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXBuffer**, ID3DXBuffer**);
    auto assemble = reinterpret_cast<Assemble>(reinterpret_cast<void*>(GetProcAddress(d3dx, "D3DXAssembleShader")));
    ASSERT_NE(assemble, nullptr);
    for (const ShaderSource& shader : kShaders) {
        SCOPED_TRACE(shader.name);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT result
            = assemble(shader.text, UINT(std::strlen(shader.text)), nullptr, nullptr, 0, &code, &errors);
        // The assembler's error text, when it supplied one, is printed with the failure.
        ASSERT_TRUE(SUCCEEDED(result)) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        const auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
        // The buffer size is in bytes, so dividing by 4 gives the number of 32-bit tokens.
        const std::vector<uint32_t> expected(words, words + code->GetBufferSize() / 4);
        EXPECT_EQ(shader.tokens, expected);
        code->Release();
        if (errors)
            errors->Release();
    }
    FreeLibrary(d3dx);
}

TEST_F(PresenterTest, FailedSetUpsReleaseEverythingAndALaterSetUpWorks)
{
    open(320, 240);
    ASSERT_TRUE(presenter.direct3DAvailable());
    // One reference to the Direct3D object. The checks below show that no failed or released
    // set-up changes this count.
    EXPECT_EQ(presenter.direct3DReferences(), 1u);

    FCD3DPresenter::forceDeviceFailure(true);
    EXPECT_FALSE(presenter.setUpTextureFilter(window, primary(), kPictureWidth, kPictureHeight));
    EXPECT_FALSE(presenter.setUpEffect(window, primary(), 2000, kPictureWidth, kPictureHeight));
    EXPECT_FALSE(presenter.hasDevice());
    EXPECT_EQ(presenter.deviceType(), 0);
    FCVSurface24 picture(kPictureWidth, kPictureHeight);
    // With no device, present reports failure instead of drawing.
    EXPECT_FALSE(presenter.present(picture, FCRect(0, 0, kPictureWidth, kPictureHeight)));
    FCD3DPresenter::forceDeviceFailure(false);

    // A device made, then an effect that is not there: device and texture go.
    EXPECT_FALSE(presenter.setUpEffect(window, primary(), 1999, kPictureWidth, kPictureHeight));
    EXPECT_FALSE(presenter.hasDevice());
    EXPECT_EQ(presenter.direct3DReferences(), 1u);
    // Without the effect library no effect is set up.
    FCD3DPresenter::forceNoEffectLibrary(true);
    EXPECT_FALSE(presenter.setUpEffect(window, primary(), 2000, kPictureWidth, kPictureHeight));
    FCD3DPresenter::forceNoEffectLibrary(false);
    // A monitor outside the list fails at once.
    EXPECT_FALSE(presenter.setUpTextureFilter(window, UxMonitorManager::kMaxMonitors, kPictureWidth, kPictureHeight));

    // After all those failures, both kinds of set-up still succeed: an effect first, then the
    // texture filter in its place.
    ASSERT_TRUE(presenter.setUpEffect(window, primary(), 2000, kPictureWidth, kPictureHeight));
    ASSERT_TRUE(presenter.setUpTextureFilter(window, primary(), kPictureWidth, kPictureHeight));
    EXPECT_TRUE(presenter.present(picture, FCRect(0, 0, kPictureWidth, kPictureHeight)));
    presenter.releaseDevice();
    EXPECT_EQ(presenter.direct3DReferences(), 1u);
}

TEST_F(PresenterTest, ShaderModelSeamReportsVersionTwo)
{
    uint32_t vertex = 0, pixel = 0;
    ASSERT_TRUE(presenter.shaderVersions(primary(), vertex, pixel));
    // Without forcing, the device reports pixel shaders of version 3.0 or later; forcing makes it
    // report 2.0 for both stages.
    EXPECT_GE(pixel, uint32_t(D3DPS_VERSION(3, 0)));
    FCD3DPresenter::forceShaderModel2(true);
    ASSERT_TRUE(presenter.shaderVersions(primary(), vertex, pixel));
    EXPECT_EQ(vertex, uint32_t(D3DVS_VERSION(2, 0)));
    EXPECT_EQ(pixel, uint32_t(D3DPS_VERSION(2, 0)));
}

TEST_F(PresenterTest, StretchScalesOnTheDevice)
{
    FCVSurface24 picture(kPictureWidth, kPictureHeight);
    paint(picture);
    FCVSurface24 destination(200, 150);
    // Before any set-up there is no device, so stretch refuses.
    EXPECT_FALSE(presenter.stretch(picture, FCRect(0, 0, 40, 30), destination, FCRect(10, 10, 90, 70)));
    ASSERT_TRUE(presenter.setUpTextureFilter(open(320, 240), primary(), kPictureWidth, kPictureHeight));
    ASSERT_TRUE(presenter.stretch(picture, FCRect(0, 0, 40, 30), destination, FCRect(10, 10, 90, 70)));
    FCVSurface24 part(40, 30);
    picture.copyRect(part, 0, 0, 0, 0, 40, 30);
    const FCVSurface24 expected = bilinearScaled(part, 80, 60);
    FCVSurface24 got(80, 60);
    destination.copyRect(got, 0, 0, 10, 10, 80, 60);
    const Difference d = compare(got, expected);
    // The 40 x 30 corner is scaled to 80 x 60 at (10, 10) in the destination and must match a
    // bilinear scaling of the same corner within 3.
    EXPECT_LE(d.largest, 3) << d.where;
    // Outside the rectangles: refused.
    EXPECT_FALSE(presenter.stretch(picture, FCRect(0, 0, 40, 30), destination, FCRect(150, 100, 230, 160)));
}

// The player at the effect-library warning, for the object's lifetime:
// records what was shown, ticks the do-not-show-again box when told to and
// presses OK; answers a message box with Yes.
struct Player {
    // Installs answer with this object as its context, and keeps the interceptor it replaces so
    // the destructor can put it back.
    Player() { UxMessageBox::intercept(&Player::answer, this, &previous, &previousContext); }
    ~Player() { UxMessageBox::intercept(previous, previousContext); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void reset(bool tickTheBox)
    {
        tick = tickTheBox;
        dialogs = boxes = dialogTemplate = 0;
        caption.clear();
        boxText.clear();
    }

    // Tells the two kinds of request apart by dialogTemplate. A value of 0 is a plain message box,
    // which must offer Yes and No and is answered Yes. Any other value is a dialog: the request's
    // owner is used as the dialog's handle, the text of control 932 is read, and that control is
    // ticked if asked, before answering OK.
    static int answer(const UxMessageBox::Request& request, void* context)
    {
        auto* self = static_cast<Player*>(context);
        self->caption = request.caption;
        if (request.dialogTemplate == 0) {
            ++self->boxes;
            EXPECT_EQ(request.style & 0xF, unsigned(UxMessageBox::kYesNo));
            return UxMessageBox::kIdYes;
        }
        ++self->dialogs;
        self->dialogTemplate = request.dialogTemplate;
        HWND dialog = reinterpret_cast<HWND>(request.owner);
        wchar_t text[128] = {};
        GetDlgItemTextW(dialog, 932, text, 128);
        self->boxText = text;
        if (self->tick)
            CheckDlgButton(dialog, 932, BST_CHECKED);
        return IDOK;
    }
    bool tick = false;
    int dialogs = 0;
    int boxes = 0;
    int dialogTemplate = 0;
    std::string caption;
    std::wstring boxText;
    UxMessageBox::Interceptor previous = nullptr;
    void* previousContext = nullptr;
};

// A language module from beside the test program, as start-up loads it.
HMODULE languageModule(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the folder with its trailing backslash. If the path had no backslash, npos + 1 is 0,
    // the folder is empty, and the module is loaded by its bare name.
    folder.resize(folder.find_last_of(L'\\') + 1);
    return LoadLibraryW((folder + name).c_str());
}

TEST_F(PresenterTest, EffectLibraryProbeWarnsUntilToldNotTo)
{
    Player player;
    // The current resource module is saved, so each language module can be swapped in and the
    // previous one restored before it is freed.
    HINSTANCE__* previousModule = FCResourceModule::get();

    // Wine has the library: no warning.
    int32_t noWarning = 0;
    EXPECT_TRUE(FCD3DPresenter::probeEffectLibrary(nullptr, noWarning));
    EXPECT_EQ(player.dialogs + player.boxes, 0);

    FCD3DPresenter::forceNoEffectLibrary(true);
    EXPECT_FALSE(FCD3DPresenter::effectLibraryAvailable());
    const struct {
        const wchar_t* module;
        const wchar_t* boxText;
    } languages[] = {
        { L"lang_jp.dll", L"次回からこの警告を表示しない" },
        { L"lang_en.dll", L"Do not show this warning again" },
    };
    // Each case gives whether the box is ticked, the setting before the probe, the number of
    // dialogs expected, and the setting after. An already-set setting shows no dialog and stays at
    // 1; ticking the box is what sets it.
    const struct {
        bool tick;
        int32_t noWarningBefore;
        int dialogs;
        int32_t noWarningAfter;
    } cases[] = {
        { true, 0, 1, 1 },
        { false, 0, 1, 0 },
        { true, 1, 0, 1 },
    };
    for (const auto& language : languages) {
        HMODULE module = languageModule(language.module);
        ASSERT_NE(module, nullptr);
        FCResourceModule::set(module);
        for (const auto& c : cases) {
            SCOPED_TRACE(
                ::testing::Message() << language.boxText << " tick " << c.tick << " before " << c.noWarningBefore);
            player.reset(c.tick);
            noWarning = c.noWarningBefore;
            // The probe reports the library as missing in every case, whether or not it warns.
            EXPECT_FALSE(FCD3DPresenter::probeEffectLibrary(nullptr, noWarning));
            EXPECT_EQ(noWarning, c.noWarningAfter);
            EXPECT_EQ(player.dialogs, c.dialogs);
            EXPECT_EQ(player.boxes, 0);
            if (c.dialogs) {
                EXPECT_EQ(player.dialogTemplate, 930);
                EXPECT_EQ(player.caption, "Direct3D");
                EXPECT_EQ(player.boxText, language.boxText);
            }
        }
        FCResourceModule::set(previousModule);
        FreeLibrary(module);
    }

    // Without a language module's template the message box still warns;
    // Yes stops the warnings.
    player.reset(false);
    noWarning = 0;
    // forceNoEffectLibrary is still on here. With the previous resource module back, the warning
    // comes as one message box, and answering Yes sets the setting to 1.
    EXPECT_FALSE(FCD3DPresenter::probeEffectLibrary(nullptr, noWarning));
    EXPECT_EQ(player.dialogs, 0);
    EXPECT_EQ(player.boxes, 1);
    EXPECT_EQ(player.caption, "Direct3D");
    EXPECT_EQ(noWarning, 1);
}

} // namespace
