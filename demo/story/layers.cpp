// The sample game's picture: an evening sky and a character on layers of a
// layer viewport. Each click shows the character again through the next
// transition; a right click, or five seconds without input, goes on. Then
// the character blinks while a bird glides over the sky, slowing down, and
// the evening's first stars twinkle (a DLT animation); and then it is a
// clickable item: clicking it makes it step to the other side of the
// picture.
#include <windows.h>

#include "foundation/FCFile.h"
#include "foundation/FCSync.h"
#include "image/UxDeltaDecoder.h"
#include "layer/FCLayerViewport.h"
#include "layer/UxSpriteManager.h"
#include "scenario/FCOasys.h"
#include "scenario/FCScenario.h"
#include "scenario/FCWindowRequest.h"
#include "story/DemoScene.h"
#include "surface/FCVSurface.h"

namespace {

// Every transition number the viewport knows, plain (0) and fade (9) first.
constexpr int32_t kEffects[] = { 0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 60, 61, 62, 63 };

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kSky = 0, kCharacter = 1, kStars = 2;
constexpr uint32_t kTwentyFour = 0x80, kCentreX = 0x20;
constexpr uint32_t kCapture = 0x04C8, kClearInput = 0x04CB;

// A release counts when the pointer is still over the layer.
class OverLayer : public FCLayerClickItem {
public:
    explicit OverLayer(FCLayerViewport& viewport)
        : viewport(viewport)
    {
    }
    int32_t test(FCLayerSurface* layer) override
    {
        return layer && contains(layer->display, viewport.mouseX, viewport.mouseY);
    }
    static bool contains(const FCRect& r, int32_t x, int32_t y)
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    FCLayerViewport& viewport;
};

// Clicks on the character move it between the left and the right of the
// picture until a right click, five seconds without a click, or a stop.
void clickTheCharacter(FCOasys& manager, FCLayerViewport& viewport, FCLayerSurface& character)
{
    constexpr uint32_t kStep = 250, kQuiet = 5000;
    OverLayer item(viewport);
    character.clickItems[0] = &item;
    // The click that ended the last wait may still be on its way to the
    // viewport: let it arrive, then forget it.
    Sleep(200);
    viewport.sendMessage(kClearInput, 0, 0);
    bool right = false;
    FCLVMouseInput input;
    for (uint32_t quiet = 0; quiet < kQuiet && manager.stop.wait(0) != 0;) {
        if (!viewport.takeInput(input, kStep)) {
            quiet += kStep;
            continue;
        }
        if (input.kind == FCLVMouseInput::kRightDown)
            break;
        if (input.kind == FCLVMouseInput::kLeftDown) {
            quiet = 0;
            if (OverLayer::contains(character.display, input.x, input.y)) {
                // The press is on the item: its release decides.
                viewport.pressedItem = kCharacter * 256;
                viewport.sendMessage(kCapture, 0, 0);
            }
        } else if (input.kind == FCLVMouseInput::kLeftUp && (viewport.buttonResult & 0xFFFF0000) == 0x60000) {
            right = !right;
            viewport.moveLayer(kCharacter, right ? kWidth - 220 : 20, kHeight - 360, 1);
        }
    }
    character.clickItems[0] = nullptr;
}

// Writes a colour 0x00RRGGBB to a pixel of a 24-bit surface.
void put(FCVSurface24& surface, int32_t x, int32_t y, uint32_t rgb, uint8_t alpha)
{
    if (uint8_t* pixel = surface.pixelAt(x, y)) {
        pixel[0] = uint8_t(rgb);
        pixel[1] = uint8_t(rgb >> 8);
        pixel[2] = uint8_t(rgb >> 16);
        pixel[3] = 0;
        *surface.alpha->pixel(x, y) = alpha;
    }
}

// Where the eyes go on the character's picture: the head is a circle
// around (100, 70).
constexpr int32_t kEyesX = 80, kEyesY = 58;

// Two eyes in a 40 x 12 box from (left, top), open as far as halfHeight.
void drawEyePair(FCVSurface24& surface, int32_t left, int32_t top, int32_t halfHeight)
{
    for (int32_t eye : { 10, 30 })
        for (int32_t y = 6 - halfHeight; y <= 6 + halfHeight; ++y)
            for (int32_t x = eye - 4; x <= eye + 4; ++x)
                put(surface, left + x, top + y, 0x202040, 255);
}

// Three 40 x 12 frames of two eyes: open, half shut, shut. Only the eyes
// are opaque; the face shows through the rest.
void drawEyes(UxAnimationSurface& eyes)
{
    eyes.picture.make(2, 3 * 40, 12, nullptr);
    FCVSurface24& strip = *eyes.picture.surface24();
    strip.createAlpha(0);
    const int32_t halfHeights[] = { 5, 2, 0 };
    for (int32_t frame = 0; frame < 3; ++frame)
        drawEyePair(strip, frame * 40, 0, halfHeights[frame]);
    eyes.split(3);
}

// A 24 x 12 bird: a dark "v" of two wings.
void drawBird(FCVSurface24& bird)
{
    bird.createAlpha(0);
    for (int32_t x = 0; x < 24; ++x) {
        const int32_t y = x < 12 ? x / 2 : (23 - x) / 2;
        for (int32_t t = 0; t < 2; ++t)
            put(bird, x, 11 - y - t, 0x181820, 255);
    }
}

class TickClock : public DeltaClock {
public:
    uint32_t milliseconds() override { return GetTickCount(); }
};

// Twinkling stars over the sky: "stars.dlt" played into a layer of its own
// with an alpha plane (the animation's frames change the sparkles' alpha).
class Stars {
public:
    bool show(FCLayerViewport& viewport)
    {
        FCFile file;
        if (file.open("stars.dlt", FCFile::kOpenExisting, FCFile::kRead) != 0
            || !m_decoder.load(file, 0, 0, 0, "stars.dlt") || !m_decoder.sizeJustified())
            return false;
        const int32_t w = static_cast<int32_t>(m_decoder.header().width);
        const int32_t h = static_cast<int32_t>(m_decoder.header().height);
        FCLayerSurface* layer
            = viewport.createLayer(kStars, w, h, 0, 0, w, h, 40, 16, w, h, 0, 0, -2, 16, -1, kTwentyFour);
        FCVSurface24* surface = layer ? layer->image.surface24() : nullptr;
        if (!surface || !surface->create(w, h))
            return false;
        surface->createAlpha(0);
        m_canvas.pixels = surface->bits;
        m_canvas.width = w;
        m_canvas.height = h;
        m_canvas.stride = ptrdiff_t(w) * 4;
        m_canvas.alpha = surface->alpha->bits;
        m_canvas.alphaStride = surface->alpha->stride();
        {
            FCLock hold(&viewport.lock);
            m_player.start(m_canvas);
        }
        viewport.showLayer(kStars, 9, 16);
        return true;
    }
    // The frames that have fallen due, then the layer shown again.
    void play(FCLayerViewport& viewport)
    {
        int32_t drawn = 0;
        {
            FCLock hold(&viewport.lock);
            drawn = m_player.update(m_canvas);
        }
        if (drawn)
            viewport.updateLayer(kStars, 1);
    }

private:
    UxDeltaDecoder m_decoder;
    TickClock m_clock;
    UxDeltaPlayer m_player { m_decoder, m_clock };
    DeltaCanvas m_canvas;
};

void blinkAndGlide(FCLayerViewport& viewport, FCScenario* scenario)
{
    UxAnimationSurface eyes;
    drawEyes(eyes);
    FCAnimationArea* blink = FCAnimationArea::attach(viewport, kCharacter, kEyesX, kEyesY, 40, 12);
    if (blink) {
        blink->setFrames(&eyes);
        // Open for 60 frames, then shut and open again over three, for ever.
        blink->addSequence("60[a]bcb", false, 0, 0, true, false);
        blink->start(true);
    }
    FCVSurface24 bird(24, 12);
    drawBird(bird);
    auto* birds = new UxSpriteManager();
    PictureDrawing::Picture picture {};
    picture.pixels = LayerCompositing::Plane { bird.topRow(), -ptrdiff_t(bird.stride()), 24, 12 };
    picture.alpha = LayerCompositing::Plane { bird.alpha->topRow(), -ptrdiff_t(bird.alpha->stride()), 24, 12 };
    birds->addSprite(1, 0, picture, -30, 60);
    birds->moveSprite(1, kWidth + 10, 150, 4000, 2, 0);
    viewport.attachToLayer(kSky, birds, 0);
    Stars stars;
    const bool twinkle = stars.show(viewport);
    const DWORD begin = GetTickCount();
    for (DWORD now = 0; now <= 4020; now = GetTickCount() - begin) {
        viewport.advanceLayer(kSky, now, 1);
        if (twinkle)
            stars.play(viewport);
        Sleep(20);
    }
    // The character keeps blinking and the stars twinkle until a click or
    // five seconds.
    for (DWORD quiet = GetTickCount(); GetTickCount() - quiet < 5000;) {
        if (scenario->manager->waitInput(20, 1, 1) != FCOasys::kInputTimedOut)
            break;
        if (twinkle)
            stars.play(viewport);
    }
    // The character keeps its eyes open from now on.
    if (blink) {
        blink->stop(false);
        blink->restore();
        FCLock hold(&viewport.lock);
        FCLayerSurface* character = viewport.layer(kCharacter);
        if (FCVSurface24* face = character ? character->image.surface24() : nullptr)
            drawEyePair(*face, kEyesX, kEyesY, 5);
    }
    viewport.updateLayer(kCharacter, 1);
}

} // namespace

LUMIVEX_SCENARIO_ENTRY(picture)
{
    scenario->nextEntry = "text";
    FCWindowRequest request = {};
    request.kind = FCLayerViewport::kKind;
    request.right = kWidth;
    request.bottom = kHeight;
    request.name = "picture";
    auto* viewport = static_cast<FCLayerViewport*>(scenario->manager->requestWindow(request));
    if (!viewport)
        return;
    FCLayerSurface* sky = viewport->createLayer(
        kSky, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, -2, 16, -1, kTwentyFour);
    // The character stands centred, its feet on the bottom edge.
    FCLayerSurface* character = viewport->createLayer(
        kCharacter, 200, 360, 0, 0, 200, 360, 0, kHeight - 360, 200, 360, 0, 0, -2, 16, -1, kTwentyFour | kCentreX);
    if (!sky || !character || !sky->image.surface24()->load("sky.mcg", 0, 0)
        || !character->image.surface24()->load("character.mcg", 0, 0)) {
        scenario->manager->destroyWindow("picture");
        return;
    }
    viewport->showLayer(kSky, 9, 0);
    viewport->showLayer(kCharacter, 10, 16);
    demo_scene::announce("effects");
    for (int32_t effect : kEffects) {
        // A click (13) goes on; a right click (27) or five quiet seconds end.
        if (scenario->manager->waitInput(50, 1, 0) != 13)
            break;
        viewport->hideLayer(kCharacter, 1);
        viewport->showLayer(kCharacter, effect, 16);
    }
    demo_scene::announce("glide");
    blinkAndGlide(*viewport, scenario);
    demo_scene::announce("character");
    clickTheCharacter(*scenario->manager, *viewport, *character);
    viewport->fadeLayer(kCharacter, 16, 0, 1, 40);
    if (viewport->layer(kStars))
        viewport->fadeLayer(kStars, 16, 0, 2, 40);
    viewport->fadeLayer(kSky, 16, 0, 1, 40);
    scenario->manager->destroyWindow("picture");
}
