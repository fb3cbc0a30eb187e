/*
 * Lays text out in a rectangle of an 8-bit surface through PrintLayout, with the print area
 * serving as the layout's device: AreaTarget measures and draws through the area's device context
 * and records the changed rectangle, while the layout works on a PrintLayoutState copied from the
 * area and copied back afterwards. The device context is reference-counted, so nested acquire and
 * release calls share one context. Flushing sends the area to a live window, to the surface
 * itself, or into a layer's 24-bit picture. print holds the lock throughout and runs in order:
 * acquire the context, prepare the palette, start the voice or animation, apply the conversions,
 * lay out, flush, and wait for a click. The default click wait shows an animated control for as
 * long as the manager waits for input.
 */
#include "text/FCPrintArea.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextCodePage.h"
#include "foundation/UxMessageBox.h"
#include "layer/FCAnimatedControl.h"
#include "layer/FCAnimationArea.h"
#include "layer/FCLayerViewport.h"
#include "layer/FCViewport.h"
#include "layer/LayerCompositing.h"
#include "scenario/FCOasys.h"
#include "scenario/FCWindowRequest.h"
#include "sound/DebuggerOutput.h"
#include "sound/FCWaveDevice.h"
#include "text/GlyphKernels.h"
#include "text/GlyphRenderer_win32.h"
#include "text/PrintLayout.h"
#include "window/FCWindow.h"

namespace {

// ヒットレット待ち
const char kHitretStandIn[] = "\x83q\x83"
                              "b\x83g\x83\x8C\x83"
                              "b\x83g\x91\xD2\x82\xBF";

// Read each time a layout state is built, so a change takes effect from the next print, home or
// setPosition.
std::atomic<bool> g_wordWrap { false };

// Play, start and every stop use this channel, so a stop ends the voice this area started.
constexpr int32_t kVoiceChannel = 0;
constexpr uint32_t kVoiceFlags = 0x8;

// The layout's notices about positions outside the area: the warning box
// owned by the area's window, and the debugger line.
class AreaNotices : public PrintLayoutTarget {
public:
    explicit AreaNotices(FCPrintArea& area)
        : area(area)
    {
    }
    void warnStartOutside(const char* text) override
    {
        // With no window the warning box has no owner; it is task-modal either way.
        UxMessageBox::show(area.window ? area.window->handle : nullptr, text, "FCPrintArea manager",
            MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    void debugNotice(const char* text) override { debuggerOutput(text); }

protected:
    FCPrintArea& area;
};

// The print area's device as the layout sees it.
class AreaTarget final : public AreaNotices {
public:
    explicit AreaTarget(
        FCPrintArea& area, FCHitretDataContainer* hitretData, int32_t (*wait)(FCPrintArea&, FCHitretDataContainer*))
        : AreaNotices(area)
        , hitretData(hitretData)
        , wait(wait)
    {
    }

    // Both measurements use area.dc, which print acquires before it builds this target.
    int32_t fitBytes(const char* text, int32_t length, int32_t maxWidth) override
    {
        return measureFit(area.dc, text, length, maxWidth);
    }
    int32_t textWidth(const char* text, int32_t length) override { return measureWidth(area.dc, text, length); }
    // For an outline piece the text colour switches to outlineColours[0] and then back to
    // textColours[0], the colour acquireDC selected.
    void drawPiece(int32_t x, int32_t y, const char* text, int32_t length, bool outline) override
    {
        if (outline)
            SetTextColor(area.dc, area.outlineColours[0]);
        const GlyphTarget target { area.dc, area.surface, area.paletteMode != 0,
            (area.styleFlags & FCPrintArea::kOutline) != 0, area.paletteBase,
            area.window ? reinterpret_cast<HWND>(area.window->handle) : nullptr };
        drawGlyphs(target, x, y, text, length);
        if (outline)
            SetTextColor(area.dc, area.textColours[0]);
        // The changed part, for the next flush.
        const int32_t right = x + textWidth(text, length) + 2;
        const int32_t bottom = y + area.linePitch + 2;
        FCRect& d = area.dirty;
        if (d.right <= d.left || d.bottom <= d.top)
            d = FCRect(x - 1, y - 1, right, bottom);
        else
            d = FCRect(
                std::min(d.left, x - 1), std::min(d.top, y - 1), std::max(d.right, right), std::max(d.bottom, bottom));
    }
    // The player sees the full area before the wait; the wait's result is ignored, and clearArea
    // also homes the cursor for the next piece.
    void areaFull() override
    {
        area.flushArea();
        wait(area, hitretData);
        area.clearArea(FCPrintArea::kClearFlush);
    }

private:
    FCHitretDataContainer* hitretData;
    int32_t (*wait)(FCPrintArea&, FCHitretDataContainer*);
};

// Copies the area's layout members in and out of the layout's state.
PrintLayoutState layoutStateOf(const FCPrintArea& area)
{
    // The layout works on this copy; storeLayoutState writes back only cursor, indent and
    // firstPiece, so layout changes to any other field are lost.
    PrintLayoutState state;
    state.flags = area.flags;
    state.styleFlags = area.styleFlags;
    state.area = area.area;
    state.cursor = area.cursor;
    state.startOffset = area.startOffset;
    state.linePitch = area.linePitch;
    state.indent = area.indent;
    state.rightMargin = area.rightMargin;
    state.kinsoku = area.kinsoku.text();
    state.paletteMode = area.paletteMode != 0;
    state.wordWrap = FCPrintArea::wordWrap();
    return state;
}

void storeLayoutState(FCPrintArea& area, const PrintLayoutState& state)
{
    area.cursor = state.cursor;
    area.indent = state.indent;
    // A call that draws nothing keeps the previous firstPiece.
    if (state.pieceDrawn)
        area.firstPiece = state.firstPiece;
}

// The target of home and setPosition: nothing to measure or draw.
class WarningTarget final : public AreaNotices {
public:
    using AreaNotices::AreaNotices;
    // With zero widths and no drawing, home and setPosition only move the cursor and may raise the
    // outside-area warning.
    int32_t fitBytes(const char*, int32_t, int32_t) override { return 0; }
    int32_t textWidth(const char*, int32_t) override { return 0; }
    void drawPiece(int32_t, int32_t, const char*, int32_t, bool) override { }
    void areaFull() override { }
};

int32_t waitForArea(FCPrintArea& area, FCHitretDataContainer* data)
{
    // Uses the caller's container, or else the hitret's own. The area and parameter are always
    // overwritten, the window only when one is attached; the manager must already be set in the
    // container.
    FCHitretDataContainer* used = data ? data : &area.hitret.data;
    used->area = area.area;
    if (area.window)
        used->window = area.window;
    used->parameter = area.hitretParameter;
    // With no wait function installed the wait returns 0 at once.
    return area.hitret.wait ? area.hitret.wait(used) : 0;
}

} // namespace

// --- The click wait ---

FCHitret::FCHitret()
    : wait(hitretWait)
{
}

FCHitret::~FCHitret() = default;

int32_t hitretWait(FCHitretDataContainer* data)
{
    // Without a usable window and manager, a message box stands in for the wait and 0 is returned.
    if (!data || !data->window || !data->window->isLive() || !data->manager) {
        UxMessageBox::show(nullptr, kHitretStandIn, "FCHitret - default", MB_OK);
        return 0;
    }
    const FCRect& area = data->area;
    FCWindowRequest request {};
    request.kind = FCAnimatedControl::kKind;
    // The control is a 24-pixel square inside the area's corner: an area ending at (640,480) gives
    // (616,456)-(640,480).
    request.left = area.right - 24;
    request.top = area.bottom - 24;
    request.right = area.right;
    request.bottom = area.bottom;
    request.parent = data->window;
    request.style = 0x2; // ACS_TRANSPARENT
    char name[48];
    // The name comes from the container's address, so concurrent waits with different containers
    // do not clash; destroyWindow uses the same name.
    wsprintfA(name, "hitret %p", static_cast<void*>(data));
    request.name = name;
    auto* control = static_cast<FCAnimatedControl*>(data->manager->requestWindow(request));
    // The control goes whatever the wait ends with (a stop ends it by an
    // exception).
    struct Remove {
        FCOasys* manager;
        FCAnimatedControl* control;
        const char* name;
        // Runs on return and on exception; the window is destroyed by name even when no control
        // came back.
        ~Remove()
        {
            if (control)
                control->stop();
            manager->destroyWindow(name);
        }
    } remove { data->manager, control, name };
    // The wait goes ahead even when the animation cannot be opened.
    if (control && control->open("_def_hitret_anime"))
        control->play(-1, 0, 0xFFFF);
    // Mode 1 waits for a click; the manager's result is what the wait returns.
    return data->manager->waitInput(data->parameter, 1, 0);
}

// --- The print area ---

FCPrintArea::FCPrintArea()
    : flags(0)
    , layer(nullptr)
    , window(nullptr)
    , surface(nullptr)
    , layerIndex(255)
    , layerOffsetX(2)
    , layerOffsetY(2)
    , layerFill(0x202020)
    , reserved1 {}
    , reserved2 { 0, 0, 0, -1 }
    , waveDevice(nullptr)
    , linkedArea(nullptr)
    , linePitch(20)
    , indent(0)
    , rightMargin(0)
    , styleFlags(0)
    , background(255)
    , hFont(nullptr)
    , textColours {}
    , paletteBackground {}
    , paletteSlot(6)
    , hitretParameter(-1)
    , reservedByte(8)
    , paletteMode(0)
    , paletteBase(0)
    , dc(nullptr)
    , dcCount(0)
{
    // Outline colours start white; text colours start as zero, which is black.
    for (COLORREF& colour : outlineColours)
        colour = 0xFFFFFF;
    initialise();
}

// Releases however many acquisitions are still outstanding, so the surface always gets its context
// back.
FCPrintArea::~FCPrintArea()
{
    while (dcCount > 0)
        releaseDC();
    printables.clearNodes();
    printQueue.clearNodes();
    conversions.clearNodes();
}

void FCPrintArea::initialise()
{
    flags |= kInitialised;
    setFont(16, 400, 0, 1, 128, kDefaultFaceName);
    startOffset = FCPoint(0, 0);
}

void FCPrintArea::setFont(
    int32_t height, int32_t weight, int32_t style, int32_t pitchAndFamily, int32_t charSet, const char* face)
{
    FCLock guard(&lock);
    LOGFONTA& d = font.description;
    // A negative height leaves the current one, so a height of 0 is still applied.
    if (height >= 0)
        font.setHeight(height);
    if (weight >= 0)
        d.lfWeight = weight;
    if (style != -1) {
        d.lfUnderline = (style & 1) ? 1 : 0;
        d.lfStrikeOut = (style & 2) ? 1 : 0;
        d.lfItalic = (style & 4) ? 1 : 0;
    }
    if (pitchAndFamily >= 0)
        d.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (charSet >= 0)
        d.lfCharSet = BYTE(charSet);
    if (face)
        font.setFaceName(face);
    // Quality is set on every call, whatever the arguments.
    d.lfQuality = 2;
    // A new font is created on each call; while a context is held it is selected at once, and
    // acquireDC's saved previous font is still the one restored.
    hFont = font.create();
    if (dc && hFont)
        SelectObject(dc, hFont);
}

FCWindow* FCPrintArea::attachWindow(FCWindow* newWindow)
{
    FCLock guard(&lock);
    FCWindow* old = window;
    // The context belongs to the surface that goes now.
    while (dcCount > 0)
        releaseDC();
    flags &= ~1u;
    // Surface and layer are reset along with the window, so a window that is not a viewport starts
    // with no surface until the owner sets one.
    window = nullptr;
    surface = nullptr;
    layer = nullptr;
    window = newWindow;
    // An 8-bit viewport's picture is the surface the text goes into; other
    // windows leave the surface to the owner.
    if (newWindow && newWindow->kind() == FCViewport::kKind)
        surface = &static_cast<FCViewport*>(newWindow)->backSurface;
    return old;
}

void FCPrintArea::setPosition(const FCPoint& point)
{
    FCLock guard(&lock);
    // An outside position is handled by the layout on the copied state, with WarningTarget
    // supplying only the notices.
    PrintLayoutState state = layoutStateOf(*this);
    WarningTarget target(*this);
    PrintLayout(state, target).setPosition(point);
    storeLayoutState(*this, state);
}

void FCPrintArea::home()
{
    FCLock guard(&lock);
    PrintLayoutState state = layoutStateOf(*this);
    WarningTarget target(*this);
    PrintLayout(state, target).home();
    storeLayoutState(*this, state);
}

void FCPrintArea::clearArea(uint32_t bits)
{
    FCLock guard(&lock);
    if (surface) {
        // The fill is clipped to the surface: an area of (-10,0,700,100) on a 640-wide surface
        // fills x from 0 to 639.
        if (background < 256) {
            const int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
            const int32_t right = std::min(area.right, surface->width());
            const int32_t bottom = std::min(area.bottom, surface->height());
            for (int32_t y = top; y < bottom; ++y)
                if (right > left)
                    std::memset(surface->pixel(left, y), int(background), size_t(right - left));
        } else {
            // Any other value is taken as the address of a surface, and its tiling paints the
            // area.
            reinterpret_cast<FCVSurface*>(background)->tileTo(*surface, &area);
        }
    }
    if (bits & kClearFlush)
        flushArea();
    // The linked area is cleared without kClearLinked, so two areas linked to each other do not
    // recurse, and a self-link is skipped.
    if ((bits & kClearLinked) && linkedArea && linkedArea != this) {
        FCPrintArea& linked = *linkedArea;
        linked.clearArea(bits & ~kClearLinked);
        if (linked.styleFlags & kHomeAfterPrint)
            linked.home();
    }
    // Every clear ends with the cursor at home.
    home();
}

void FCPrintArea::flushArea()
{
    FCLock guard(&lock);
    // What was drawn since the last flush is pushed now with the area.
    dirty = FCRect();
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // An area with a layer never redraws its window or surface; without kThroughLayer the flush
    // does nothing.
    if (layer) {
        if (flags & kThroughLayer)
            flushThroughLayer();
        return;
    }
    if (window && window->isLive()) {
        RECT rect { area.left, area.top, area.right, area.bottom };
        window->redraw(&rect, 0);
    } else if (surface) {
        surface->update(&area);
    }
}

void FCPrintArea::flushThroughLayer()
{
    // The viewport accepts only its own attached layer; a layer that was
    // deleted (or belongs to no viewport) gets nothing.
    FCLayerViewport* viewport = layer->owner;
    if (!viewport || !surface || !surface->topRow())
        return;
    // The viewport's lock is held from the layer check until updateLayer, so the layer cannot
    // change between them.
    FCLock holdViewport(&viewport->lock);
    if (viewport->layer(layer->number) != layer)
        return;
    // Only the part of the area on the surface is copied, so a hostile area
    // cannot ask for a picture of any size.
    const FCRect from = LayerCompositing::intersection(area, FCRect(0, 0, surface->width(), surface->height()));
    if (LayerCompositing::isEmpty(from))
        return;
    const int32_t width = from.width(), height = from.height();
    UxLayerSurface& image = layer->image;
    // The picture is remade only when its kind or size differs, so repeated flushes of one area
    // reuse it; a failed make skips the update.
    if (image.kind != UxLayerSurface::kTwentyFour || image.width() != width || image.height() != height) {
        if (!image.make(UxLayerSurface::kTwentyFour, width, height, layer))
            return;
    }
    // The offsets place the picture in the layer: offsets (2,2) and a 300×60 copy give
    // (2,2,302,62).
    layer->imageRect = FCRect(layerOffsetX, layerOffsetY, layerOffsetX + width, layerOffsetY + height);
    FCVSurface24& picture = *image.surface24();
    picture.fill(layerFill);
    // The text's pixels through the surface's palette; the background index
    // lets the fill show, so the layer is the text on its own backdrop.
    const uint8_t* colours = surface->colorTable();
    // A tiled background gives -1, which no 8-bit index equals, so every pixel is copied.
    const int32_t key = background < 256 ? int32_t(background) : -1;
    // Pending GDI drawing into the surface must finish before its pixels are read.
    GdiFlush();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = surface->pixel(from.left, from.top + y);
        uint8_t* out = picture.pixelAt(0, y);
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const uint8_t index = in[x];
            if (index == key)
                continue;
            // Table entries are 4 bytes each; the first three are copied, and the picture's fourth
            // byte keeps the fill.
            const uint8_t* entry = colours + 4 * index;
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
        }
    }
    viewport->updateLayer(layer->number, 1);
}

void FCPrintArea::acquireDC()
{
    FCLock guard(&lock);
    if (!surface)
        return;
    // Only the first acquisition gets a context; nested ones just raise the count.
    if (dcCount++ > 0)
        return;
    dc = static_cast<HDC>(surface->getDC());
    if (!dc) {
        // After a failed get the count is back at 0, so the caller's matching release does
        // nothing.
        dcCount = 0;
        return;
    }
    dcSurface = surface;
    // The font, background mode and text colour found in the context are saved for releaseDC to
    // restore.
    previousFont = hFont ? SelectObject(dc, hFont) : nullptr;
    previousMode = SetBkMode(dc, TRANSPARENT);
    previousColour = SetTextColor(dc, textColours[0]);
}

void FCPrintArea::releaseDC()
{
    FCLock guard(&lock);
    // Only the last release restores and returns the context; releases beyond the count are
    // ignored.
    if (dcCount <= 0 || --dcCount > 0)
        return;
    if (dc) {
        if (previousFont)
            SelectObject(dc, previousFont);
        SetBkMode(dc, previousMode);
        SetTextColor(dc, previousColour);
        if (dcSurface)
            dcSurface->releaseDC();
    }
    dc = nullptr;
    dcSurface = nullptr;
    previousFont = nullptr;
}

void FCPrintArea::setWordWrap(bool on)
{
    g_wordWrap = on;
}

bool FCPrintArea::wordWrap()
{
    return g_wordWrap;
}

int32_t FCPrintArea::print(
    const char* text, FCHitretDataContainer* hitretData, const char* voice, void* animation, uint32_t mode)
{
    FCLock guard(&lock);
    // Nothing is acquired, started or drawn, and 0 is returned.
    if (!surface || !text)
        return 0;
    acquireDC();
    // Whatever ends the print (a stop during a click wait ends it by an
    // exception, and so may an owner's wait function), the context goes back
    // and what the print started stops.
    struct Scope {
        FCPrintArea& area;
        bool voiceStarted = false;
        FCAnimationArea* animation = nullptr;
        bool completed = false;
        ~Scope()
        {
            // Stops happen only after an abnormal end; after a normal print without kPrintWait the
            // voice or animation keeps running.
            if (!completed) {
                try {
                    if (voiceStarted && area.waveDevice)
                        area.waveDevice->stop(kVoiceChannel);
                    if (animation)
                        animation->stop(false);
                } catch (...) {
                    // The exception that ends the print is the one to report.
                }
            }
            // Balances the acquireDC above even when the acquisition failed, because the count
            // stays 0 in that case.
            area.releaseDC();
        }
    } scope { *this };
    if (!dc)
        return 0;
    if (paletteMode) {
        // Bits 4–6 of paletteBase choose the colour pair: 0x35 gives (0x35>>4)&7 = 3, so
        // textColours[3] and outlineColours[3].
        const int32_t entry = (paletteBase >> 4) & 7;
        uint8_t palette[1024];
        // 256 entries of 4 bytes each are copied, prepared, and written back over the whole range.
        std::memcpy(palette, surface->colorTable(), sizeof(palette));
        GlyphKernels::preparePalette(
            palette, paletteBase, textColours[entry], outlineColours[entry], (styleFlags & kOutline) != 0);
        surface->setColorRange(palette, 0, 256);
    }

    // The voice plays on channel 0 while the text is drawn and read; without
    // one, the animation object runs instead.
    scope.voiceStarted = waveDevice && waveDevice->enabled && voice && *voice;
    if (scope.voiceStarted) {
        waveDevice->play(kVoiceChannel, voice, kVoiceFlags, 0, -1, 20, nullptr, 0, 0, 0, 0, 0, 0);
        waveDevice->start(kVoiceChannel, true);
    } else if (animation) {
        scope.animation = static_cast<FCAnimationArea*>(animation);
        scope.animation->start(false);
    }

    FCString converted(text);
    // Conversions run in list order on a copy, each on the output of those before it, so "a"→"b"
    // followed by "b"→"c" turns "a" into "c".
    for (FCXListIterator<FCPAConvertContainer> it(&conversions); FCPAConvertContainer* c = it.next();)
        converted.replaceAll(c->find.text(), c->replacement.text());

    PrintLayoutState state = layoutStateOf(*this);
    // A full area then waits through the same path as the wait at the end of the print.
    AreaTarget target(*this, hitretData, waitForArea);
    int32_t result;
    {
        // The layout is destroyed before the state it refers to is copied back.
        PrintLayout layout(state, target);
        result = layout.layout(converted.text(), converted.length());
    }
    storeLayoutState(*this, state);

    if (mode & kPrintFlush)
        flushArea();
    // When the layout reported a full area (result 2), the end wait is skipped; the end wait also
    // needs a window.
    if (result != 2 && (mode & kPrintWait) && window) {
        waitForArea(*this, hitretData);
        if (scope.voiceStarted)
            waveDevice->stop(kVoiceChannel);
        else if (scope.animation)
            scope.animation->stop(false);
        // clearArea homes the cursor again and also clears and homes a linked area.
        home();
        clearArea(kClearFlush | kClearLinked);
    }
    // The scope now only releases the context; the stops above are not repeated.
    scope.completed = true;
    if (styleFlags & kHomeAfterPrint)
        home();
    return result;
}
