// The layer viewport's scaled presentation: display modes, the presentation
// window, and painting the picture into it by the software methods or the
// Direct3D presenter.
#include <windows.h>

#include "layer/DisplayMode.h"
#include "layer/FCD3DPresenter.h"
#include "layer/FCLayerViewport.h"
#include "layer/FCProxyLayerViewport.h"
#include "layer/LayerCompositing.h"
#include "surface/Resample.h"

using namespace LayerCompositing;

namespace {

HWND hwndOf(FCWindowHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

FCRect wholeOf(const FCVSurface24& surface)
{
    return FCRect(0, 0, surface.width(), surface.height());
}

// Makes the surface exactly w x h (kept when it is).
FCVSurface24* sized(FCVSurface24* surface, int32_t w, int32_t h)
{
    // A null surface gets a new one that the caller must store and later delete; an existing one
    // is re-created only when its size differs or it has no bits, so callers still check bits
    // afterwards in case creation failed.
    if (!surface)
        return new FCVSurface24(w, h);
    if (surface->width() != w || surface->height() != h || !surface->bits)
        surface->create(w, h);
    return surface;
}

// Carries applyDisplayMode's arguments to the window's own thread; it lives on the sender's stack,
// which holds because SendMessageW waits until applyDisplayModeMessage has written result.
struct ApplyRequest {
    FCWindowHandle parent;
    uint32_t flags;
    const FCDisplayMode* record;
    uint32_t result;
};

bool isDirect3D(uint32_t method)
{
    return (method & (kResizeTextureFilter | kResizeEffect)) != 0;
}

} // namespace

// True only when a presentation window exists, its client rectangle can be read and it is narrower
// or shorter than the back surface; for example 800x400 against 640x480 counts, because 400 < 480.
// The answer is also kept in the kPresentationSmaller bit of resizeFlags.
bool FCLayerViewport::presentationSmaller()
{
    FCWindow* shower = presentationWindow;
    RECT client {};
    const bool smaller = shower && GetClientRect(hwndOf(shower->handle), &client)
        && (client.right < backSurface.width() || client.bottom < backSurface.height());
    if (smaller)
        resizeFlags.fetch_or(kPresentationSmaller);
    else
        resizeFlags.fetch_and(~static_cast<uint32_t>(kPresentationSmaller));
    return smaller;
}

void FCLayerViewport::paintPicture(tagPAINTSTRUCT* paint)
{
    if (!paint)
        return;
    // applyDisplayMode, which may run on another thread, waits on this flag before it changes
    // surfaces; while paintingSuspended is set the paint draws nothing.
    paintingInProgress = 1;
    if (!paintingSuspended) {
        FCWindow* shower = presentationWindow;
        if (shower && shower->isLive())
            presentScaled(FCRect(paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right, paint->rcPaint.bottom));
        else
            FCViewport24::onPaint(paint);
    }
    paintingInProgress = 0;
}

// The same rectangle is used in both: area's coordinates in the surface are copied to the same
// coordinates in the window.
void FCLayerViewport::copyToPresentation(FCVSurface24& surface, const FCRect& area)
{
    HWND shower = hwndOf(presentationWindow->handle);
    HDC window = GetDC(shower);
    HDC source = static_cast<HDC>(surface.getDC());
    if (window && source)
        BitBlt(window, area.left, area.top, area.width(), area.height(), source, area.left, area.top, SRCCOPY);
    surface.releaseDC();
    if (window)
        ReleaseDC(shower, window);
}

// Shows the picture at 1:1 in the top left corner of the window.
void FCLayerViewport::presentUnscaled(const FCRect& area)
{
    HWND shower = hwndOf(presentationWindow->handle);
    RECT client {};
    GetClientRect(shower, &client);
    HDC window = GetDC(shower);
    if (!window)
        return;
    HDC source = static_cast<HDC>(backSurface.getDC());
    if (source)
        BitBlt(window, area.left, area.top, area.width(), area.height(), source, area.left, area.top, SRCCOPY);
    backSurface.releaseDC();
    // Beyond the picture the window is black.
    auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT right { backSurface.width(), 0, client.right, client.bottom };
    // The right strip already covers the full height, so the strip below is only as wide as the
    // picture: for 640x480 in 800x600, right is 640..800 x 0..600 and below is 0..640 x 480..600.
    RECT below { 0, backSurface.height(), backSurface.width(), client.bottom };
    if (right.left < right.right)
        FillRect(window, &right, black);
    if (below.top < below.bottom)
        FillRect(window, &below, black);
    ReleaseDC(shower, window);
}

void FCLayerViewport::presentScaled(const FCRect& area)
{
    HWND shower = hwndOf(presentationWindow->handle);
    RECT client {};
    if (!GetClientRect(shower, &client) || client.right < 1 || client.bottom < 1)
        return;
    const int32_t dw = client.right, dh = client.bottom;
    const int32_t pw = backSurface.width(), ph = backSurface.height();
    if (!backSurface.bits)
        return;
    // Pending GDI drawing into the back surface is finished first, because the scaling code below
    // reads its bits directly.
    GdiFlush();
    uint32_t method = resizeMethod;
    if (isDirect3D(method)) {
        // Any failure steps down: the device is released, an effect is retried as the texture
        // filter, and if that also fails the method becomes kResizeNone for good.
        if (presenter && presenter->hasDevice() && presenter->present(backSurface, area))
            return;
        // A lost or failed device: the effect gives way to the texture
        // filter, and that to the unscaled picture.
        if (presenter) {
            presenter->releaseDevice();
            if ((method & kResizeEffect)
                && presenter->setUpTextureFilter(presentationWindow->handle, monitorIndex, pw, ph)
                && presenter->present(backSurface, wholeOf(backSurface))) {
                resizeMethod = kResizeTextureFilter;
                return;
            }
            presenter->releaseDevice();
        }
        resizeMethod = method = kResizeNone;
        presentUnscaled(wholeOf(backSurface));
        return;
    }
    if (method == kResizeNone) {
        presentUnscaled(area);
        return;
    }
    // When the window is smaller than the picture, the whole picture is scaled on every paint;
    // otherwise only the dirty area, mapped by mapDirtyRect, is rescaled and copied.
    const bool smaller = presentationSmaller();
    const bool exactEdges = (resizeFlags.load() & kExactEdges) != 0;
    const FCRect whole(0, 0, dw, dh);
    if (method == kResizeQuality || method == kResizeBalance) {
        // scaledSurface always matches the client size, so it is re-created whenever the window's
        // size changes.
        scaledSurface = sized(scaledSurface, dw, dh);
        if (!scaledSurface->bits)
            return;
        if (smaller) {
            if (method == kResizeQuality)
                backSurface.stretchSmooth(*scaledSurface, 0);
            else
                Resample::fallbackScale(scaledSurface->topRow(), -scaledSurface->stride(), dw, dh, backSurface.topRow(),
                    -backSurface.stride(), pw, ph);
            copyToPresentation(*scaledSurface, whole);
            return;
        }
        const MappedRect mapped = mapDirtyRect(area, pw, ph, dw, dh, 4, exactEdges);
        const FCRect& s = mapped.source;
        const FCRect& d = mapped.destination;
        if (isEmpty(d))
            return;
        if (method == kResizeQuality) {
            backSurface.resample(*scaledSurface, d, s);
        } else {
            // The balance method scales into a separate surface the size of d, because
            // fallbackScale fills a whole plane from its top row; the result is then blended into
            // scaledSurface at d.
            pieceSurface = sized(pieceSurface, d.width(), d.height());
            if (!pieceSurface->bits)
                return;
            if (Resample::fallbackScale(pieceSurface->topRow(), -pieceSurface->stride(), d.width(), d.height(),
                    backSurface.pixelAt(s.left, s.top), -backSurface.stride(), s.width(), s.height())
                == Resample::Outcome::NoResampleNeeded)
                backSurface.blend(*pieceSurface, 0, 0, s.left, s.top, s.width(), s.height());
            pieceSurface->blend(*scaledSurface, d.left, d.top, 0, 0, d.width(), d.height());
        }
        copyToPresentation(*scaledSurface, d);
        return;
    }
    // Speed: the system's own stretch, straight from the back surface.
    HDC window = GetDC(shower);
    if (!window)
        return;
    HDC source = static_cast<HDC>(backSurface.getDC());
    if (source) {
        // COLORONCOLOR drops rows and columns rather than blending them, which keeps this path the
        // fastest.
        SetStretchBltMode(window, COLORONCOLOR);
        if (smaller) {
            StretchBlt(window, 0, 0, dw, dh, source, 0, 0, pw, ph, SRCCOPY);
        } else {
            const MappedRect mapped = mapDirtyRect(area, pw, ph, dw, dh, 2, exactEdges);
            const FCRect& s = mapped.source;
            const FCRect& d = mapped.destination;
            if (!isEmpty(d))
                StretchBlt(window, d.left, d.top, d.width(), d.height(), source, s.left, s.top, s.width(), s.height(),
                    SRCCOPY);
        }
    }
    backSurface.releaseDC();
    ReleaseDC(shower, window);
}

// Returns the method that was actually set up, which may be a lower one than the method asked for.
uint32_t FCLayerViewport::setResizeMethod(uint32_t method, int32_t monitor, bool force)
{
    FCWindow* shower = presentationWindow;
    // With no presentation window nothing changes and the current method is returned.
    if (!shower)
        return resizeMethod;
    if (!presenter)
        presenter = new FCD3DPresenter();
    if (monitor == -1)
        monitor = monitorIndex;
    // Nothing is rebuilt when both method and monitor are unchanged, unless force is set.
    if (!force && monitor == monitorIndex && method == resizeMethod)
        return resizeMethod;
    // The old device is released before any set-up, because each set-up below builds its own.
    if (isDirect3D(resizeMethod))
        presenter->releaseDevice();
    const int32_t pw = backSurface.width(), ph = backSurface.height();
    if (method >= kResizeEffect + 1 && method <= kResizeEffect + 4) {
        // Shader versions each effect needs, and the effect it loads.
        static const uint32_t required[4] = { 0x200, 0x300, 0x300, 0x200 };
        static const int32_t resources[4] = { 0, 2000, 2001, 2001 };
        // The effect methods are kResizeEffect + 1 to + 4: for example kResizeEffect + 2 gives
        // index 1, so it needs required[1] for both shader versions, compared on their low 16
        // bits, and it loads resources[1].
        const uint32_t index = method - kResizeEffect - 1;
        uint32_t vertexShader = 0, pixelShader = 0;
        const bool ready = presenter->direct3DAvailable()
            && presenter->shaderVersions(monitor, vertexShader, pixelShader)
            && (vertexShader & 0xFFFF) >= required[index] && (pixelShader & 0xFFFF) >= required[index]
            && presenter->setUpEffect(shower->handle, monitor, resources[index], pw, ph);
        if (!ready) {
            presenter->releaseDevice();
            method = kResizeTextureFilter;
        }
    } else if (method & kResizeEffect) {
        // Values that carry the effect bit but are not one of the four effects fall back to the
        // texture filter.
        method = kResizeTextureFilter;
    }
    if ((method & kResizeTextureFilter) && !presenter->setUpTextureFilter(shower->handle, monitor, pw, ph)) {
        // Software scaling does not stand in: the picture is shown unscaled.
        presenter->releaseDevice();
        method = kResizeNone;
    }
    monitorIndex = monitor;
    resizeMethod = method;
    return method;
}

void FCLayerViewport::destroyPresentationWindow()
{
    FCWindow* shower = presentationWindow;
    // The pointer is cleared before the window is destroyed, so any paint from here on goes to the
    // viewport's own onPaint.
    presentationWindow = nullptr;
    if (shower && shower->isLive())
        DestroyWindow(hwndOf(shower->handle));
    // The viewport window, which applyDisplayMode disables while a presentation window covers it,
    // takes input again.
    if (isLive())
        EnableWindow(hwndOf(handle), TRUE);
}

uint32_t FCLayerViewport::applyDisplayMode(FCWindowHandle parentWindow, uint32_t flags, const FCDisplayMode& record)
{
    HWND self = hwndOf(handle);
    // When called from another thread, the call is sent to the viewport window's thread and its
    // result returned.
    if (isLive() && GetWindowThreadProcessId(self, nullptr) != GetCurrentThreadId()) {
        // The presentation window must belong to the thread that paints.
        ApplyRequest request { parentWindow, flags, &record, resizeMethod };
        SendMessageW(self, kMessageApplyDisplayMode, 0, reinterpret_cast<LPARAM>(&request));
        return request.result;
    }
    const bool fullScreen = (flags & 0x100) != 0;
    const uint32_t method = resizeMethodFor(record, fullScreen);
    if (record.flags & FCDisplayMode::kExactEdges)
        resizeFlags.fetch_or(kExactEdges);
    else
        resizeFlags.fetch_and(~static_cast<uint32_t>(kExactEdges));
    if (!presenter)
        presenter = new FCD3DPresenter();
    const int32_t monitor = presenter->monitors.monitorFromWindow(parentWindow ? parentWindow : handle);
    // Bit 1 of flags forces a rebuild; without it, nothing is done when the method and the monitor
    // are both unchanged.
    if (!(flags & 1) && method == resizeMethod && monitor == monitorIndex)
        return resizeMethod;

    // Painting is stopped, any pending paint is flushed, and a paint running on another thread is
    // waited out before surfaces and devices change.
    paintingSuspended = 1;
    if (isLive())
        UpdateWindow(self);
    while (paintingInProgress)
        Sleep(1);
    // The scaled surface is shrunk to 16x16 to free its memory; presentScaled makes it
    // client-sized again on the next scaled paint.
    scaledSurface = sized(scaledSurface, 16, 16);

    FCWindow* shower = presentationWindow;
    if (!shower && method == kResizeNone) {
        monitorIndex = monitor;
        resizeMethod = kResizeNone;
    } else if (!shower) {
        int32_t w = backSurface.width(), h = backSurface.height();
        // Full screen uses the mode's display size when both of its sides are positive; otherwise
        // the window takes the picture's size.
        if (fullScreen && record.displayWidth > 0 && record.displayHeight > 0) {
            w = record.displayWidth;
            h = record.displayHeight;
        }
        // The proxy object outlives its window and is reused: only its parent, size and target are
        // updated before create.
        auto* proxy = static_cast<FCProxyLayerViewport*>(presentationObject);
        if (!proxy) {
            proxy = new FCProxyLayerViewport(parentWindow, 0, 0, w, h);
            presentationObject = proxy;
        } else {
            proxy->parent.handle = parentWindow;
            proxy->childRect = FCRect(0, 0, w, h);
        }
        proxy->target = handle;
        if (proxy->create()) {
            SetWindowPos(hwndOf(proxy->handle), HWND_TOP, 0, 0, w, h, SWP_NOACTIVATE);
            presentationWindow = proxy;
            // Forced, so that the new window always gets a device even when the method and monitor
            // have not changed.
            setResizeMethod(method, monitor, true);
            // If no scaling method could be set up, the new window is removed again and the
            // picture is shown in the viewport itself.
            if (resizeMethod == kResizeNone) {
                destroyPresentationWindow();
            } else if (isLive()) {
                RECT client {};
                GetClientRect(self, &client);
                if (HDC dc = GetDC(self)) {
                    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    ReleaseDC(self, dc);
                }
                // Input reaches the presentation window, which forwards it.
                EnableWindow(self, FALSE);
            }
        }
    } else if (method == kResizeNone) {
        setResizeMethod(kResizeNone, monitor, (flags & 1) != 0);
        destroyPresentationWindow();
    } else {
        // The existing window is disabled while its method is rebuilt, and enabled again only if
        // it stays.
        EnableWindow(hwndOf(shower->handle), FALSE);
        setResizeMethod(method, monitor, (flags & 1) != 0);
        if (resizeMethod == kResizeNone)
            destroyPresentationWindow();
        else
            EnableWindow(hwndOf(shower->handle), TRUE);
    }
    // Both filters are set from the mode's texture filter, and only when Direct3D is in use.
    if (isDirect3D(resizeMethod) && presenter) {
        const uint32_t filter = direct3DFilter(record.textureFilter());
        presenter->setFilters(filter, filter);
    }
    paintingSuspended = 0;
    if (presentationWindow && presentationWindow->isLive())
        SetWindowTextA(hwndOf(presentationWindow->handle), name.text());
    // The whole viewport is repainted at once, so the new method is shown immediately.
    if (isLive())
        RedrawWindow(self, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return resizeMethod;
}

FCLResult FCLayerViewport::applyDisplayModeMessage(FCLParam lParam)
{
    auto* request = reinterpret_cast<ApplyRequest*>(lParam);
    // Runs on the window's thread; the result goes back through the request, while the message
    // itself returns 0.
    if (request)
        request->result = applyDisplayMode(request->parent, request->flags, *request->record);
    return 0;
}

void FCLayerViewport::magnify()
{
    FCVSurface24* source = magnifySource;
    FCVSurface24* destination = magnifyDestination;
    // Nothing is done unless both surfaces have bits and the target rectangle is non-empty and
    // lies inside the destination.
    if (!source || !destination || !source->bits || !destination->bits || isEmpty(magnifyRect)
        || !contains(wholeOf(*destination), magnifyRect))
        return;
    const int32_t sw = source->width(), sh = source->height();
    FCRect changed(0, 0, 0, 0);
    auto* node = dirty.list.head();
    // The dirty rectangles, each clipped to the source, are united into a single changed
    // rectangle, which is then mapped proportionally into magnifyRect.
    for (int32_t i = 0; i < dirty.list.count; ++i, node = node->next) {
        const FCRect piece = intersection(*node->item, wholeOf(*source));
        if (!isEmpty(piece))
            changed = isEmpty(changed) ? piece : unite(changed, piece);
    }
    if (isEmpty(changed))
        return;
    const FCRect to = intersection(mapProportional(changed, sw, sh, magnifyRect), magnifyRect);
    if (isEmpty(to))
        return;
    GdiFlush();
    int32_t method = magnifyMethod;
    // Method 3 stretches through the presenter; if there is no presenter or the stretch fails,
    // magnifyMethod becomes 1 for good.
    if (method == 3 && !(presenter && presenter->stretch(*source, changed, *destination, to)))
        method = magnifyMethod = 1;
    if (method == 1) {
        if (Resample::fallbackScale(destination->pixelAt(to.left, to.top), -destination->stride(), to.width(),
                to.height(), source->pixelAt(changed.left, changed.top), -source->stride(), changed.width(),
                changed.height())
            == Resample::Outcome::NoResampleNeeded)
            source->blend(*destination, to.left, to.top, changed.left, changed.top, changed.width(), changed.height());
    } else if (method == 2) {
        source->resample(*destination, to, changed);
    } else if (method != 3) {
        source->stretchTo(*destination, to.left, to.top, to.width(), to.height(), changed.left, changed.top,
            changed.width(), changed.height(), FCVSurface24::kPlaneColour);
    }
    if (!magnifyDirty)
        return;
    // Fewer than five dirty rectangles are mapped one by one; with five or more, only their bounds
    // are mapped.
    if (dirty.list.count < 5) {
        node = dirty.list.head();
        for (int32_t i = 0; i < dirty.list.count; ++i, node = node->next)
            magnifyDirty->add(mapProportional(*node->item, sw, sh, magnifyRect));
    } else {
        magnifyDirty->add(mapProportional(dirty.bounds, sw, sh, magnifyRect));
    }
}

void FCLayerViewport::releasePresentation()
{
    // The window is destroyed before the proxy object that owns it is deleted; every pointer is
    // cleared so that a second call deletes nothing twice.
    destroyPresentationWindow();
    delete presentationObject;
    presentationObject = nullptr;
    delete presenter;
    presenter = nullptr;
    delete scaledSurface;
    scaledSurface = nullptr;
    delete pieceSurface;
    pieceSurface = nullptr;
}
