/*
 * Rectangle arithmetic on half-open FCRects underlies the rest: the dirty-set merge, the
 * base-layer search, splitting a layer into blit pieces across its wrap points, placing new layers
 * and building fade sequences. drawLayer is the drawing path. It clips to the destination, asks
 * layerPieces for up to four pieces and trims each to the mask. It then sends each piece to the
 * 8-bit path, one blendMask call, blendKeyed, or a per-row keyed mask blend. walkLinks walks the
 * layers' link lists depth first without recursion, with a caller-owned seen set so separate walks
 * skip layers already reached.
 */
#include "layer/LayerCompositing.h"

#include <algorithm>
#include <cstring>

#include "surface/PixelBlend.h"

namespace LayerCompositing {

bool isEmpty(const FCRect& rect)
{
    // Half-open edges make a zero-width rectangle empty: (5, 5, 5, 10) holds no pixel.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

FCRect intersection(const FCRect& a, const FCRect& b)
{
    // Example: (0,0,10,10) and (5,5,20,20) give (5,5,10,10); disjoint (0,0,4,4) and (6,6,8,8) give
    // the inverted (6,6,4,4), which becomes the default rectangle below.
    FCRect result(
        std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    if (isEmpty(result))
        return FCRect();
    return result;
}

FCRect unite(const FCRect& a, const FCRect& b)
{
    // An empty rectangle's edges would otherwise stretch the union, so it is ignored and an empty
    // pair gives the default rectangle.
    if (isEmpty(a))
        return isEmpty(b) ? FCRect() : b;
    if (isEmpty(b))
        return a;
    return FCRect(
        std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

FCRect shiftedRect(const FCRect& rect, int64_t dx, int64_t dy)
{
    if (isEmpty(rect))
        return FCRect();
    // A rectangle pushed past the 32-bit range has both opposite edges clamped to the same limit,
    // so it comes out empty and is caught below.
    const FCRect moved(
        addClamped(rect.left, dx), addClamped(rect.top, dy), addClamped(rect.right, dx), addClamped(rect.bottom, dy));
    return isEmpty(moved) ? FCRect() : moved;
}

bool overlaps(const FCRect& a, const FCRect& b)
{
    // Touching edges give a zero-width intersection: (0,0,5,5) and (5,0,10,5) do not overlap.
    return !isEmpty(intersection(a, b));
}

bool contains(const FCRect& outer, const FCRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// The struct holds references, so changes made through this by-value copy land in the caller's
// state.
void addDirty(DirtyRects set, const FCRect& rect)
{
    // Once everything is dirty the list already holds the whole clip, so further rectangles add
    // nothing.
    if (set.flags & DirtyRects::kEverything)
        return;
    // An empty clip means no clipping.
    FCRect merged = isEmpty(set.clip) ? rect : intersection(rect, set.clip);
    if (isEmpty(merged))
        return;
    set.bounds = unite(set.bounds, merged);
    // Merging can make the rectangle overlap one it missed before, so scan
    // again until a whole pass merges nothing.
    bool mergedAny = true;
    while (mergedAny) {
        mergedAny = false;
        auto* node = set.list.head();
        for (int32_t i = 0; i < set.list.count; ++i, node = node->next) {
            if (overlaps(*node->item, merged)) {
                merged = unite(merged, *node->item);
                // The cursor node was just removed, so the break restarts the scan from the head
                // instead of stepping through it.
                set.list.removeNode(node, true);
                mergedAny = true;
                break;
            }
        }
    }
    // Example: with clip (0,0,640,480), a merged (0,0,640,480) or larger replaces the whole list
    // with the clip and sets kEverything.
    if (!isEmpty(set.clip) && contains(merged, set.clip)) {
        set.list.clear();
        set.list.addTail(new FCRect(set.clip), 1);
        set.flags |= DirtyRects::kEverything;
        return;
    }
    set.list.addTail(new FCRect(merged), 1);
}

void clearDirty(DirtyRects set)
{
    set.list.clear();
    set.bounds = FCRect();
    // Resetting the flags clears kEverything, so addDirty accepts rectangles again.
    set.flags = 0;
}

bool coversViewport(const BaseCandidate& layer, int32_t width, int32_t height)
{
    // Only a shown layer at full level with no colour key, no alpha, no mask and a display holding
    // the whole viewport hides everything under it.
    return layer.shown && layer.level == kMaxLevel && layer.colourKey == kNoColourKey && !layer.alphaInUse
        && layer.maskIndex < 0 && contains(layer.display, FCRect(0, 0, width, height));
}

int32_t chooseBaseLayer(const BaseCandidate* ascending, size_t count, int32_t width, int32_t height)
{
    // Counts down from count - 1 to 0 without unsigned wrap; a count of 0 runs no pass and returns
    // -1.
    for (size_t i = count; i-- > 0;) {
        if (coversViewport(ascending[i], width, height))
            return ascending[i].number;
    }
    return -1;
}

namespace {

// Wraps a position into 0 <= value < size (size above 0).
int32_t wrapInto(int64_t value, int32_t size)
{
    // C++ remainder keeps the sign of the value: -3 % 10 is -3, moved to 7.
    int64_t wrapped = value % size;
    return static_cast<int32_t>(wrapped < 0 ? wrapped + size : wrapped);
}

// Adds the piece showing image area (sx, sy)-(sx + w, sy + h) at (x, y),
// clipped to `clip` and to the image.
void addPiece(DrawPiece* pieces, int32_t& count, const FCRect& clip, int64_t x, int64_t y, int64_t sx, int64_t sy,
    int64_t w, int64_t h, int32_t imageWidth, int32_t imageHeight)
{
    // Image bounds first, in source space, then the clip in viewport space.
    int64_t left = std::max<int64_t>(0, sx), top = std::max<int64_t>(0, sy);
    int64_t right = std::min<int64_t>(imageWidth, sx + w), bottom = std::min<int64_t>(imageHeight, sy + h);
    if (right <= left || bottom <= top)
        return;
    // The target moves by as much as the source start was pulled inside the image: sx = -5 at x =
    // 100 draws image column 0 at 105.
    int64_t tx = x + (left - sx), ty = y + (top - sy);
    int64_t cl = std::max<int64_t>(tx, clip.left), ct = std::max<int64_t>(ty, clip.top);
    int64_t cr = std::min<int64_t>(tx + (right - left), clip.right);
    int64_t cb = std::min<int64_t>(ty + (bottom - top), clip.bottom);
    if (cr <= cl || cb <= ct)
        return;
    // layerPieces makes at most four calls, so at most four entries are written.
    DrawPiece& piece = pieces[count++];
    piece.target = FCRect(
        static_cast<int32_t>(cl), static_cast<int32_t>(ct), static_cast<int32_t>(cr), static_cast<int32_t>(cb));
    // The source start advances by as much as the clip trimmed the target's left and top.
    piece.sourceX = static_cast<int32_t>(left + (cl - tx));
    piece.sourceY = static_cast<int32_t>(top + (ct - ty));
}

} // namespace

int32_t layerPieces(const FCRect& clip, const FCRect& display, const FCRect& source, int32_t imageWidth,
    int32_t imageHeight, int32_t tileWidth, int32_t tileHeight, uint32_t wrapFlags, DrawPiece pieces[4])
{
    int32_t count = 0;
    FCRect area = intersection(clip, display);
    // A clip outside the display or an image with no pixels gives no pieces.
    if (isEmpty(area) || imageWidth < 1 || imageHeight < 1)
        return 0;
    const int64_t w = static_cast<int64_t>(display.right) - display.left;
    const int64_t h = static_cast<int64_t>(display.bottom) - display.top;
    // A tile size below 1 turns wrapping off in that direction, which also keeps wrapInto's size
    // above 0.
    const bool wrapX = (wrapFlags & kWrapHorizontal) && tileWidth > 0;
    const bool wrapY = (wrapFlags & kWrapVertical) && tileHeight > 0;
    if (!wrapX && !wrapY) {
        addPiece(
            pieces, count, area, display.left, display.top, source.left, source.top, w, h, imageWidth, imageHeight);
        return count;
    }
    // Beyond the wrap point the image starts again from 0; a display wider
    // than a tile shows only the first repeat (the tile is the layer's size).
    const int64_t sx = wrapX ? wrapInto(source.left, tileWidth) : source.left;
    const int64_t sy = wrapY ? wrapInto(source.top, tileHeight) : source.top;
    // Example: tile width 100, source left 250, display width 80: sx is 50, firstW = min(80, 50) =
    // 50, restW = min(30, 100) = 30, and the second piece starts at display left + 50 from image
    // column 0.
    const int64_t firstW = wrapX ? std::min<int64_t>(w, tileWidth - sx) : w;
    const int64_t firstH = wrapY ? std::min<int64_t>(h, tileHeight - sy) : h;
    // Display width 300, tile 100, sx 0: firstW 100 and restW 100, so the last 100 columns get no
    // piece.
    const int64_t restW = std::min<int64_t>(w - firstW, wrapX ? tileWidth : 0);
    const int64_t restH = std::min<int64_t>(h - firstH, wrapY ? tileHeight : 0);
    addPiece(pieces, count, area, display.left, display.top, sx, sy, firstW, firstH, imageWidth, imageHeight);
    if (restW > 0)
        addPiece(
            pieces, count, area, display.left + firstW, display.top, 0, sy, restW, firstH, imageWidth, imageHeight);
    if (restH > 0)
        addPiece(
            pieces, count, area, display.left, display.top + firstH, sx, 0, firstW, restH, imageWidth, imageHeight);
    // The corner piece repeats both directions, from image (0, 0).
    if (restW > 0 && restH > 0)
        addPiece(pieces, count, area, display.left + firstW, display.top + firstH, 0, 0, restW, restH, imageWidth,
            imageHeight);
    return count;
}

Placement placeNewLayer(
    const NewLayer& layer, int32_t viewportWidth, int32_t viewportHeight, const FCRect& previousDisplay)
{
    // Centring uses the tile size, not the display width: viewport 640 and tile 200 give x = 220;
    // the 64-bit difference cannot overflow.
    int32_t x = layer.displayX, y = layer.displayY;
    if (layer.flags & kCreateCentreX)
        x = static_cast<int32_t>((static_cast<int64_t>(viewportWidth) - layer.tileWidth) / 2);
    if (layer.flags & kCreateCentreY)
        y = static_cast<int32_t>((static_cast<int64_t>(viewportHeight) - layer.tileHeight) / 2);
    int32_t width = layer.displayWidth >= 1 ? layer.displayWidth : previousDisplay.width();
    int32_t height = layer.displayHeight >= 1 ? layer.displayHeight : previousDisplay.height();
    Placement placement;
    // addClamped keeps the far edges in range when x or the width is near the 32-bit limit.
    placement.display = FCRect(x, y, addClamped(x, width), addClamped(y, height));
    placement.source
        = FCRect(layer.sourceX, layer.sourceY, addClamped(layer.sourceX, width), addClamped(layer.sourceY, height));
    placement.priority = layer.priority < 0 ? layer.number : layer.priority;
    return placement;
}

std::vector<int32_t> fadeLevels(int32_t from, int32_t to, int32_t step)
{
    std::vector<int32_t> levels;
    // Levels outside 0..16 or a step below 1 give an empty list.
    if (from < 0 || from > kMaxLevel || to < 0 || to > kMaxLevel || step < 1)
        return levels;
    // When from equals to, the loop below never runs and the list is just { to }.
    const int32_t direction = from < to ? 1 : -1;
    // Example: 0 to 16 by 5 gives 0, 5, 10, 15, then 16; 16 to 0 by 5 gives 16, 11, 6, 1, then 0;
    // the sign test stops before any step passes `to`.
    for (int32_t level = from; level != to && (level - to) * direction < 0; level += direction * step)
        levels.push_back(level);
    levels.push_back(to);
    return levels;
}

void blendKeyed(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, int32_t w, int32_t h, int32_t level, uint32_t key)
{
    // Pixel bytes run blue, green, red, so the key's bits 16, 8 and 0 are compared with bytes 0, 1
    // and 2; the fourth byte is never compared.
    const uint8_t keyBlue = static_cast<uint8_t>(key >> 16), keyGreen = static_cast<uint8_t>(key >> 8),
                  keyRed = static_cast<uint8_t>(key);
    // The opacity is only used with an alpha plane; the constant blend takes the raw level.
    const int opacity = PixelBlend::levelOpacity(level);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + y * srcStride;
        uint8_t* d = dst + y * dstStride;
        const uint8_t* a = alpha ? alpha + y * alphaStride : nullptr;
        // Runs of drawn pixels go through the blend kernels whole.
        int32_t x = 0;
        while (x < w) {
            while (x < w && s[x * 4] == keyBlue && s[x * 4 + 1] == keyGreen && s[x * 4 + 2] == keyRed)
                ++x;
            int32_t start = x;
            while (x < w && !(s[x * 4] == keyBlue && s[x * 4 + 1] == keyGreen && s[x * 4 + 2] == keyRed))
                ++x;
            // An empty run happens only when the row ended inside keyed pixels, and the continue
            // then leaves the loop.
            if (x == start)
                continue;
            // Each run is blended as a one-row rectangle at its offset within the row.
            if (a)
                PixelBlend::blendAlpha(
                    d + start * 4, dstStride, s + start * 4, srcStride, a + start, alphaStride, x - start, 1, opacity);
            else
                PixelBlend::blendConstant(d + start * 4, dstStride, s + start * 4, srcStride, x - start, 1, level);
        }
    }
}

namespace {

// One row of a piece through the blend rules: runs of pixels that are not
// keyed go through blendMask whole (alpha and mask may be null).
template <typename Keyed>
void blendRow(
    uint8_t* dst, const uint8_t* src, const uint8_t* alpha, const uint8_t* mask, int32_t w, int32_t level, Keyed keyed)
{
    // Runs are single rows, so every stride passed to blendMask is 0.
    int32_t x = 0;
    while (x < w) {
        while (x < w && keyed(x))
            ++x;
        const int32_t start = x;
        while (x < w && !keyed(x))
            ++x;
        if (x > start)
            PixelBlend::blendMask(dst + start * 4, 0, src + start * 4, 0, alpha ? alpha + start : nullptr, 0,
                mask ? mask + start : nullptr, 0, x - start, 1, level);
    }
}

// An 8-bit piece: each row's indices become their table colours and its
// alpha levels opacities, then the 24-bit rules apply.
void drawEight(const Plane& destination, const LayerDraw& layer, const uint8_t* mask, int32_t x, int32_t y, int32_t sx,
    int32_t sy, int32_t w, int32_t h)
{
    // One row of colours and opacities is reused for every row; opacities stay empty without an
    // alpha plane.
    std::vector<uint8_t> colours(size_t(w) * 4), opacities(layer.alpha.top ? size_t(w) : 0);
    // Keys outside 0..255, such as kNoColourKey or kKeyFromTopLeft, turn keying off for 8-bit
    // images.
    const bool withKey = layer.colourKey >= 0 && layer.colourKey <= 255;
    const uint8_t key = static_cast<uint8_t>(layer.colourKey);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* indices = layer.image.at(sx, sy + row, 1);
        for (int32_t i = 0; i < w; ++i)
            std::memcpy(&colours[size_t(i) * 4], layer.colourTable + size_t(indices[i]) * 4, 4);
        if (layer.alpha.top) {
            const uint8_t* levels = layer.alpha.at(sx, sy + row, 1);
            for (int32_t i = 0; i < w; ++i)
                opacities[size_t(i)] = static_cast<uint8_t>(PixelBlend::levelOpacity(std::min<int>(levels[i], 16)));
        }
        blendRow(destination.at(x, y + row, 4), colours.data(), layer.alpha.top ? opacities.data() : nullptr,
            mask ? mask + row * layer.mask.stride : nullptr, w, layer.level,
            [&](int32_t i) { return withKey && indices[i] == key; });
    }
}

} // namespace

void drawLayer(const Plane& destination, const FCRect& clip, const LayerDraw& layer)
{
    // Without a destination or an image nothing is drawn.
    if (!destination.top || !layer.image.top)
        return;
    const FCRect area = intersection(clip, FCRect(0, 0, destination.width, destination.height));
    DrawPiece pieces[4];
    const int32_t count = layerPieces(area, layer.display, layer.source, layer.image.width, layer.image.height,
        layer.tileWidth, layer.tileHeight, layer.wrapFlags, pieces);
    for (int32_t i = 0; i < count; ++i) {
        FCRect target = pieces[i].target;
        if (layer.mask.top) {
            // The mask may be smaller than the picture: nothing shows beyond it.
            target = intersection(target, FCRect(0, 0, layer.mask.width, layer.mask.height));
            if (isEmpty(target))
                continue;
        }
        const int32_t x = target.left, y = target.top, w = target.width(), h = target.height();
        // The source start moves by the same amount the mask trimmed the target.
        const int32_t sx = pieces[i].sourceX + (x - pieces[i].target.left);
        const int32_t sy = pieces[i].sourceY + (y - pieces[i].target.top);
        const uint8_t* mask = layer.mask.top ? layer.mask.at(x, y, 1) : nullptr;
        // The 8-bit path does its own colour lookup, keying and masking.
        if (layer.colourTable) {
            drawEight(destination, layer, mask, x, y, sx, sy, w, h);
            continue;
        }
        uint8_t* dst = destination.at(x, y, 4);
        const uint8_t* src = layer.image.at(sx, sy, 4);
        const uint8_t* alpha = layer.alpha.top ? layer.alpha.at(sx, sy, 1) : nullptr;
        // Without a key the whole piece goes through blendMask in one call.
        if (layer.colourKey == kNoColourKey) {
            PixelBlend::blendMask(dst, destination.stride, src, layer.image.stride, alpha, layer.alpha.stride, mask,
                layer.mask.stride, w, h, layer.level);
        } else if (!mask) {
            blendKeyed(dst, destination.stride, src, layer.image.stride, alpha, layer.alpha.stride, w, h, layer.level,
                static_cast<uint32_t>(layer.colourKey));
        } else {
            // Masked and keyed: the key decides which pixels the mask weighs.
            const uint32_t key = static_cast<uint32_t>(layer.colourKey);
            // The mask blend has no keyed form, so each row is cut into runs that are not keyed.
            for (int32_t row = 0; row < h; ++row) {
                const uint8_t* s = src + row * layer.image.stride;
                blendRow(dst + row * destination.stride, s, alpha ? alpha + row * layer.alpha.stride : nullptr,
                    mask + row * layer.mask.stride, w, layer.level, [&](int32_t i) {
                        // Same byte order as blendKeyed: blue from bit 16, green from bit 8, red
                        // from bit 0.
                        return s[i * 4] == uint8_t(key >> 16) && s[i * 4 + 1] == uint8_t(key >> 8)
                            && s[i * 4 + 2] == uint8_t(key);
                    });
            }
        }
    }
}

int32_t walkLinks(
    LinkLists lists, int32_t start, uint32_t bits, LinkSet& seen, bool dropDead, LinkVisit visit, void* context)
{
    // A start out of range, not attached or already seen returns 0 without any visit.
    if (start < 0 || start >= kLayerCount || !lists[start] || seen.test(start))
        return 0;
    // Depth first without recursion: each layer enters the path once, so
    // the path never holds more than every layer.
    struct Step {
        int32_t number;
        FCXListNode<FCLayerLink>* next; // the link to look at next
        int32_t left; // links not yet looked at
    };
    // Each entry is a layer newly set in `seen`, so the depth never exceeds kLayerCount.
    Step path[kLayerCount];
    int32_t depth = 0, visited = 0;
    // Marking the layer as seen before the visit makes a link back to it stop here.
    auto enter = [&](int32_t number) {
        seen.set(number);
        visit(context, number);
        ++visited;
        // The visit may not change the lists; the walk alone drops links.
        path[depth++] = Step { number, lists[number]->head(), lists[number]->count };
    };
    enter(start);
    while (depth > 0) {
        Step& step = path[depth - 1];
        // Every link of this layer has been looked at, so the walk returns to its caller in the
        // path.
        if (step.left <= 0) {
            --depth;
            continue;
        }
        auto* node = step.next;
        // The cursor moves on before any removal, so dropping this node does not lose the next
        // one.
        step.next = node->next;
        --step.left;
        const int32_t linked = node->item->number;
        // A link is dead when its number is out of range or that layer's list is null.
        const bool attached = linked >= 0 && linked < kLayerCount && lists[linked];
        if (!attached) {
            if (dropDead)
                lists[step.number]->removeNode(node, true);
            continue;
        }
        // A link is followed only if its mask shares a bit with `bits`: with kSameOpacity, mask
        // 0x3 is followed and 0x1 is not.
        if ((node->item->mask & bits) && !seen.test(linked))
            enter(linked);
    }
    // The count includes the start layer.
    return visited;
}

} // namespace LayerCompositing
