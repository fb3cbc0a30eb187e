/*
 * Exercises the layer compositing helpers through small hand-worked cases. It covers merging and
 * clipping of dirty rectangles, choosing the opaque base layer, splitting a layer into
 * image-clipped and wrapped draw pieces, placing new layers, keyed blending, fade steps and walks
 * over the links between layers. The last test fills layers with random data, draws them with
 * drawLayer, and compares every destination byte with Reference::drawLayerPixel applied pixel by
 * pixel. Helpers in the anonymous namespaces own the storage the functions under test work
 * through: DirtySet backs a DirtyRects view and Links backs the per-layer link table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layer/LayerCompositing.h"
#include "layer/ReferenceCompositor.h"
#include "surface/PixelBlend.h"

using namespace LayerCompositing;

namespace {

// Owns the flags, clip, rectangle list and bounds that addDirty and clearDirty update. Each test
// reads these members back after the calls, so the DirtyRects from view() has to reach them rather
// than keep its own state. The clip starts as a 640 x 480 screen.
struct DirtySet {
    uint32_t flags = 0;
    FCRect clip { 0, 0, 640, 480 };
    FCXList<FCRect> list;
    FCRect bounds;
    DirtyRects view() { return DirtyRects { flags, clip, list, bounds }; }
    // Copies the list into a vector for comparison, stepping exactly count nodes from the head
    // rather than stopping at a null link.
    std::vector<FCRect> rects() const
    {
        std::vector<FCRect> out;
        auto* node = list.head();
        for (int32_t i = 0; i < list.count; ++i, node = node->next)
            out.push_back(*node->item);
        return out;
    }
};

} // namespace

TEST(LayerDirtySet, OverlappingMergeTouchingStayApart)
{
    DirtySet set;
    addDirty(set.view(), FCRect(10, 10, 50, 50));
    addDirty(set.view(), FCRect(40, 40, 80, 80));
    // The two overlapping squares become their union, taking left and top from the first and right
    // and bottom from the second.
    EXPECT_EQ(set.rects(), std::vector<FCRect> { FCRect(10, 10, 80, 80) });
    addDirty(set.view(), FCRect(80, 10, 90, 20)); // touches the right edge only
    // (80, 10, 90, 20) shares only the edge x = 80 with the union, which does not count as
    // overlap, so it stays a separate rectangle.
    EXPECT_EQ(set.rects().size(), 2u);
    // A rectangle bridging both swallows them, even the one merged second.
    addDirty(set.view(), FCRect(85, 15, 200, 30));
    // The previous rectangle merged with (80, 10, 90, 20) into (80, 10, 200, 30), which again only
    // touches (10, 10, 80, 80). This thin strip crosses x = 80 and overlaps both, so they collapse
    // into one.
    addDirty(set.view(), FCRect(70, 25, 100, 26));
    EXPECT_EQ(set.rects(), std::vector<FCRect> { FCRect(10, 10, 200, 80) });
    // The bounds follow the union of everything added, here equal to the one remaining rectangle.
    EXPECT_EQ(set.bounds, FCRect(10, 10, 200, 80));
}

TEST(LayerDirtySet, ClippedAndCoveringMakesEverythingDirty)
{
    DirtySet set;
    addDirty(set.view(), FCRect(-100, -100, -1, 5)); // outside: ignored
    addDirty(set.view(), FCRect(5, 5, 5, 90)); // empty
    addDirty(set.view(), FCRect(30, 40, 20, 10)); // inverted
    EXPECT_TRUE(set.rects().empty());
    // Only the part inside the 640 x 480 clip is kept, so the far corner is cut to (640, 480).
    addDirty(set.view(), FCRect(600, 400, 100000, 100000));
    EXPECT_EQ(set.rects(), std::vector<FCRect> { FCRect(600, 400, 640, 480) });
    // A rectangle covering the whole clip sets kEverything and leaves the list holding just the
    // clip rectangle.
    addDirty(set.view(), FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    EXPECT_EQ(set.flags, uint32_t(DirtyRects::kEverything));
    EXPECT_EQ(set.rects(), std::vector<FCRect> { FCRect(0, 0, 640, 480) });
    addDirty(set.view(), FCRect(1, 1, 2, 2)); // a no-op now
    EXPECT_EQ(set.rects().size(), 1u);
    // clearDirty resets all three: the flag, the list and the bounds.
    clearDirty(set.view());
    EXPECT_EQ(set.flags, 0u);
    EXPECT_TRUE(set.rects().empty());
    EXPECT_TRUE(isEmpty(set.bounds));
}

TEST(LayerBaseChoice, TopmostFullScreenOpaqueLayerWithoutKeyAlphaOrMask)
{
    const FCRect full(0, 0, 640, 480);
    // Each candidate is shown at level 16, with no colour key, no alpha and mask index -1,
    // displayed over the whole 640 x 480 screen; only the number differs.
    BaseCandidate plain { 3, true, 16, kNoColourKey, false, -1, full };
    std::vector<BaseCandidate> layers { plain, plain, plain };
    layers[0].number = 1;
    layers[1].number = 7;
    layers[2].number = 9;
    // The last candidate, which here is also the highest-numbered one, is chosen.
    EXPECT_EQ(chooseBaseLayer(layers.data(), layers.size(), 640, 480), 9);
    // Each disqualifying fact on the top layer passes the choice down.
    auto withTop = [&](auto change) {
        auto copy = layers;
        change(copy[2]);
        return chooseBaseLayer(copy.data(), copy.size(), 640, 480);
    };
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.shown = false; }), 7);
    // A level below 16 disqualifies the layer.
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.level = 15; }), 7);
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.colourKey = 0; }), 7);
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.alphaInUse = true; }), 7);
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.maskIndex = 0; }), 7);
    // Missing a single row of the screen disqualifies, while a display larger than the screen on
    // every side still qualifies.
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.display = FCRect(0, 0, 640, 479); }), 7);
    EXPECT_EQ(withTop([](BaseCandidate& l) { l.display = FCRect(-5, -5, 700, 500); }), 9);
    // With no candidates the result is -1.
    EXPECT_EQ(chooseBaseLayer(layers.data(), 0, 640, 480), -1);
}

TEST(LayerPieces, PlainLayerClippedToRectangleAndImage)
{
    DrawPiece pieces[4];
    // A 100x50 display showing source (20, 10) of a 110x55 image: the image
    // ends 90 pixels in, 45 rows down.
    ASSERT_EQ(layerPieces(FCRect(0, 0, 640, 480), FCRect(200, 100, 300, 150), FCRect(20, 10, 120, 60), 110, 55, 0, 0, 0,
                  pieces),
        1);
    // The image clips the piece: 110 - 20 = 90 columns and 55 - 10 = 45 rows remain, so the target
    // ends at 200 + 90 = 290 and 100 + 45 = 145.
    EXPECT_EQ(pieces[0].target, FCRect(200, 100, 290, 145));
    EXPECT_EQ(pieces[0].sourceX, 20);
    EXPECT_EQ(pieces[0].sourceY, 10);
    ASSERT_EQ(layerPieces(FCRect(250, 120, 260, 400), FCRect(200, 100, 300, 150), FCRect(20, 10, 120, 60), 110, 55, 0,
                  0, 0, pieces),
        1);
    // Narrowing the clip moves the source by as much as the target was cut: sourceX = 20 + (250 -
    // 200) = 70 and sourceY = 10 + (120 - 100) = 30.
    EXPECT_EQ(pieces[0].target, FCRect(250, 120, 260, 145));
    EXPECT_EQ(pieces[0].sourceX, 70);
    EXPECT_EQ(pieces[0].sourceY, 30);
    // A negative source shows nothing left of the image.
    ASSERT_EQ(
        layerPieces(FCRect(0, 0, 640, 480), FCRect(0, 0, 10, 10), FCRect(-4, -2, 6, 8), 100, 100, 0, 0, 0, pieces), 1);
    // Source x -4 and y -2 lie before the image, so the target starts 4 columns and 2 rows in and
    // reading begins at source 0.
    EXPECT_EQ(pieces[0].target, FCRect(4, 2, 10, 10));
    EXPECT_EQ(pieces[0].sourceX, 0);
    // A clip that misses the display yields no pieces.
    EXPECT_EQ(
        layerPieces(FCRect(0, 0, 5, 5), FCRect(10, 10, 20, 20), FCRect(0, 0, 10, 10), 10, 10, 0, 0, 0, pieces), 0);
    // Rectangles at the int32 limits also yield no pieces.
    EXPECT_EQ(layerPieces(FCRect(0, 0, 640, 480), FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
                  FCRect(INT32_MAX, 0, 0, 0), 10, 10, 0, 0, 0, pieces),
        0);
}

TEST(LayerPieces, WrapAroundDrawsTheFourPiecesAroundTheWrapPoint)
{
    DrawPiece pieces[4];
    // A 100x80 tile scrolled by (-130, 250): wraps to (70, 10).
    ASSERT_EQ(layerPieces(FCRect(0, 0, 640, 480), FCRect(0, 0, 100, 80), FCRect(-130, 250, -30, 330), 100, 80, 100, 80,
                  kWrapHorizontal | kWrapVertical, pieces),
        4);
    // The wrap point comes from -130 + 2 * 100 = 70 and 250 - 3 * 80 = 10. Pieces run row by row:
    // the first 100 - 70 = 30 columns read from x 70 and the rest from x 0, the first 80 - 10 = 70
    // rows from y 10 and the last 10 from y 0.
    EXPECT_EQ(pieces[0].target, FCRect(0, 0, 30, 70));
    EXPECT_EQ((std::pair { pieces[0].sourceX, pieces[0].sourceY }), (std::pair { 70, 10 }));
    EXPECT_EQ(pieces[1].target, FCRect(30, 0, 100, 70));
    EXPECT_EQ((std::pair { pieces[1].sourceX, pieces[1].sourceY }), (std::pair { 0, 10 }));
    EXPECT_EQ(pieces[2].target, FCRect(0, 70, 30, 80));
    EXPECT_EQ((std::pair { pieces[2].sourceX, pieces[2].sourceY }), (std::pair { 70, 0 }));
    EXPECT_EQ(pieces[3].target, FCRect(30, 70, 100, 80));
    EXPECT_EQ((std::pair { pieces[3].sourceX, pieces[3].sourceY }), (std::pair { 0, 0 }));
    // Only horizontally: two pieces, rows as they are.
    ASSERT_EQ(layerPieces(FCRect(0, 0, 640, 480), FCRect(0, 0, 100, 80), FCRect(40, 0, 140, 80), 100, 80, 100, 80,
                  kWrapHorizontal, pieces),
        2);
    // Source x 40 gives 100 - 40 = 60 columns read from x 40, then 40 columns from the start of
    // the image row.
    EXPECT_EQ(pieces[1].target, FCRect(60, 0, 100, 80));
    EXPECT_EQ(pieces[1].sourceX, 0);
}

TEST(LayerPlacement, CentringByTileAndPriorityFromNumber)
{
    // The priority here is -1, so the layer number 12 becomes the priority. Horizontal centring
    // uses the 200-wide tile rather than the 300-wide display and keeps the given top of 6.
    NewLayer layer { 12, 200, 100, 5, 6, 300, 150, 1, 2, -1, kCreateCentreX };
    Placement placed = placeNewLayer(layer, 641, 480, FCRect());
    EXPECT_EQ(placed.display, FCRect(220, 6, 520, 156)); // (641 - 200) / 2
    // The source starts at (1, 2) and takes the display's 300 x 150 size.
    EXPECT_EQ(placed.source, FCRect(1, 2, 301, 152));
    EXPECT_EQ(placed.priority, 12);
    layer.flags = kCreateCentreY;
    layer.priority = 3;
    layer.tileHeight = 481; // (480 - 481) / 2 truncates toward zero
    placed = placeNewLayer(layer, 641, 480, FCRect());
    // Centring only vertically keeps the given left of 5.
    EXPECT_EQ(placed.display.left, 5);
    EXPECT_EQ(placed.display.top, 0);
    EXPECT_EQ(placed.priority, 3);
    // A display width of zero or a negative height falls back to the passed rectangle's size: 49 -
    // 9 = 40 by 29 - 9 = 20.
    layer.displayWidth = 0;
    layer.displayHeight = -4;
    placed = placeNewLayer(layer, 641, 480, FCRect(9, 9, 49, 29));
    EXPECT_EQ(placed.display.width(), 40);
    EXPECT_EQ(placed.display.height(), 20);
}

TEST(LayerKeyedBlend, KeyedPixelsStayAndTheOthersBlendLikeTheKernel)
{
    // Row: key, red, key, green (colour values 0x00BBGGRR; bytes B, G, R, x).
    const uint8_t src[16] = { 0x30, 0x20, 0x10, 0, 0, 0, 0xFF, 0, 0x30, 0x20, 0x10, 0, 0, 0xFF, 0, 0 };
    // The keyed pixels carry alpha 255 to show that the key still wins over full alpha, while the
    // red pixel's 128 gives a partial blend.
    const uint8_t alpha[4] = { 255, 128, 255, 255 };
    // Runs once without an alpha plane, blending at a constant level, and once with the plane.
    for (const uint8_t* a : { static_cast<const uint8_t*>(nullptr), alpha }) {
        uint8_t dst[16], expected[16];
        for (int i = 0; i < 16; ++i)
            dst[i] = expected[i] = static_cast<uint8_t>(i * 7);
        // Width 4, height 1, level 9, and a key that matches pixels 0 and 2.
        blendKeyed(dst, 16, src, 16, a, 4, 4, 1, 9, 0x00302010);
        // Only pixels 1 and 3 get the expected blend. With a plane it goes through the per-pixel
        // alpha path scaled by levelOpacity(9), otherwise through the constant-level path; keyed
        // pixels keep their starting bytes.
        for (int x : { 1, 3 }) {
            if (a)
                PixelBlend::scalar::blendAlpha(
                    expected + x * 4, 16, src + x * 4, 16, a + x, 4, 1, 1, PixelBlend::levelOpacity(9));
            else
                PixelBlend::scalar::blendConstant(expected + x * 4, 16, src + x * 4, 16, 1, 1, 9);
        }
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 16), std::vector<uint8_t>(expected, expected + 16));
    }
}

TEST(LayerFade, LevelsStepTowardTheTargetAndEndOnIt)
{
    // From 16 down by 3 the steps reach 1, and the last step is cut short so it lands on 0.
    EXPECT_EQ(fadeLevels(16, 0, 3), (std::vector<int32_t> { 16, 13, 10, 7, 4, 1, 0 }));
    EXPECT_EQ(fadeLevels(2, 16, 7), (std::vector<int32_t> { 2, 9, 16 }));
    EXPECT_EQ(fadeLevels(5, 5, 1), (std::vector<int32_t> { 5 }));
    // A start above 16, a target below 0 or a zero step gives no levels at all.
    EXPECT_TRUE(fadeLevels(17, 0, 1).empty());
    EXPECT_TRUE(fadeLevels(0, -1, 1).empty());
    EXPECT_TRUE(fadeLevels(0, 16, 0).empty());
}

namespace {

// The layers' link lists as the viewport keeps them: null for a free layer.
struct Links {
    // lists owns each layer's links. table is what walkLinks reads: it points into lists for
    // attached layers and is null for free ones.
    FCXList<FCLayerLink> lists[kLayerCount];
    FCXList<FCLayerLink>* table[kLayerCount] = {};
    void attach(int32_t n) { table[n] = &lists[n]; }
    void free(int32_t n)
    {
        lists[n].clear();
        table[n] = nullptr;
    }
    void link(int32_t from, int32_t to, uint32_t mask) { lists[from].addTail(new FCLayerLink(to, mask), 1); }
    std::vector<int32_t> targets(int32_t n) const
    {
        std::vector<int32_t> out;
        auto* node = lists[n].head();
        for (int32_t i = 0; i < lists[n].count; ++i, node = node->next)
            out.push_back(node->item->number);
        return out;
    }
};

struct Visits {
    std::vector<int32_t> order;
    int64_t calls = 0;
};

// Records the visit order but keeps only the first 1000 entries, while calls counts every visit. A
// walk that revisits layers without end therefore shows in the count without growing the vector
// without limit.
void record(void* context, int32_t number)
{
    auto& visits = *static_cast<Visits*>(context);
    if (++visits.calls <= 1000)
        visits.order.push_back(number);
}

} // namespace

TEST(LayerLinks, RingWithAFreedMemberVisitsEachLiveLayerOnceAndDropsTheDeadLink)
{
    // 3 -> 5, 3 -> 9, 5 -> 3, all taking the opacity; 9 then freed.
    Links links;
    for (int32_t n : { 3, 5, 9 })
        links.attach(n);
    links.link(3, 5, FCLayerLink::kSameOpacity);
    links.link(3, 9, FCLayerLink::kSameOpacity);
    links.link(5, 3, FCLayerLink::kSameOpacity);
    links.free(9);
    Visits visits;
    LinkSet seen {};
    seen.clear();
    // Starting at 3 with dropDead set, 5 is visited and its link back to 3 meets a seen layer. The
    // link to the freed 9 is removed from 3's list, so two layers are visited.
    EXPECT_EQ(walkLinks(links.table, 3, FCLayerLink::kSameOpacity, seen, true, record, &visits), 2);
    EXPECT_EQ(visits.order, (std::vector<int32_t> { 3, 5 }));
    EXPECT_EQ(links.targets(3), std::vector<int32_t> { 5 });
    EXPECT_EQ(links.targets(5), std::vector<int32_t> { 3 });
    // seen keeps its marks after the walk, and the freed layer is never marked.
    EXPECT_TRUE(seen.test(3) && seen.test(5) && !seen.test(9));
}

TEST(LayerLinks, EveryLayerLinkedToEveryOtherIsVisitedOnceInDepthFirstOrder)
{
    // Six layers each linked to all the others (both bits), plus self-links:
    // followed without a record of the visited ones this is billions of calls.
    Links links;
    const std::vector<int32_t> numbers { 0, 7, 100, 150, 200, 223 };
    for (int32_t n : numbers)
        links.attach(n);
    for (int32_t from : numbers)
        for (int32_t to : numbers)
            links.link(from, to, FCLayerLink::kDrawTogether | FCLayerLink::kSameOpacity);
    Visits visits;
    LinkSet seen {};
    seen.clear();
    // Each layer holds 6 links, self-link included, yet the seen set limits the walk to one visit
    // per layer, so there are 6 calls.
    EXPECT_EQ(walkLinks(links.table, 100, FCLayerLink::kDrawTogether, seen, false, record, &visits), 6);
    EXPECT_EQ(visits.calls, 6);
    // From 100: its first link is 0, whose first unvisited link is 7, and so on.
    EXPECT_EQ(visits.order, (std::vector<int32_t> { 100, 0, 7, 150, 200, 223 }));
    // Layers already seen are neither visited nor followed again.
    Visits again;
    // seen is not cleared, so starting from 7, which has already been visited, visits nothing.
    EXPECT_EQ(walkLinks(links.table, 7, FCLayerLink::kDrawTogether, seen, false, record, &again), 0);
    EXPECT_EQ(again.calls, 0);
}

TEST(LayerLinks, OnlyLinksWithTheAskedBitAreFollowedAndEmptyListsStop)
{
    Links links;
    for (int32_t n : { 1, 2, 3, 4 })
        links.attach(n);
    links.link(1, 2, FCLayerLink::kDrawTogether);
    links.link(1, 3, FCLayerLink::kSameOpacity);
    links.link(2, 4, FCLayerLink::kDrawTogether);
    links.link(2, 224, FCLayerLink::kDrawTogether); // out of range: never followed
    links.link(2, -1, FCLayerLink::kDrawTogether);
    FCXList<FCLayerLink> none;
    Visits visits;
    LinkSet seen {};
    seen.clear();
    // Only kDrawTogether links are followed: 1 -> 3 is skipped, 2 -> 4 is taken, and 224 and -1
    // are passed over.
    EXPECT_EQ(walkLinks(links.table, 1, FCLayerLink::kDrawTogether, seen, false, record, &visits), 3);
    EXPECT_EQ(visits.order, (std::vector<int32_t> { 1, 2, 4 }));
    EXPECT_EQ(links.targets(2).size(), 3u); // not dropped without dropDead
    // Layer 2 stands in with no links: it is visited, 4 is not reached.
    links.table[2] = &none;
    Visits stopped;
    seen.clear();
    // seen was cleared, so 1 and 2 are visited again from scratch.
    EXPECT_EQ(walkLinks(links.table, 1, FCLayerLink::kDrawTogether, seen, false, record, &stopped), 2);
    EXPECT_EQ(stopped.order, (std::vector<int32_t> { 1, 2 }));
    // A free or out-of-range start visits nothing.
    Visits nothing;
    seen.clear();
    // 5 was never attached, so its table entry is null.
    EXPECT_EQ(walkLinks(links.table, 5, FCLayerLink::kDrawTogether, seen, false, record, &nothing), 0);
    EXPECT_EQ(walkLinks(links.table, 224, FCLayerLink::kDrawTogether, seen, false, record, &nothing), 0);
    EXPECT_EQ(walkLinks(links.table, -3, FCLayerLink::kDrawTogether, seen, false, record, &nothing), 0);
}

namespace {

// A small deterministic picture source.
uint32_t noise(uint32_t& state)
{
    // A linear congruential step that wraps modulo 2^32. The shift drops the low 8 bits, whose
    // period is short in such a generator.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

TEST(LayerDrawing, EightBitKeyedMaskedAndAlphaLayersFollowThePixelRules)
{
    // A 12 x 9 destination; a 10 x 7 image shown at (1, 1) from (0, 0), so
    // the 8-bit table, the key, the 0..16 alpha plane and the mask all meet.
    constexpr int W = 12, H = 9, IW = 10, IH = 7;
    struct Case {
        bool eight;
        int level;
        bool key, alpha, mask;
    };
    // Each case mixes an 8-bit or 24-bit image with a level out of 16 and some choice of key,
    // alpha plane and mask.
    const Case cases[] = {
        { true, 8, false, false, false },
        { true, 8, true, false, false },
        { true, 16, true, false, false },
        { true, 5, true, true, false },
        { true, 11, true, false, true },
        { true, 16, true, true, true },
        { false, 16, true, false, true },
        { false, 7, true, false, true },
        { false, 9, true, true, true },
        { false, 12, false, true, true },
    };
    for (const Case& c : cases) {
        // The seed differs per case, so each filling is repeatable and no two cases share data.
        uint32_t state = 12345u + uint32_t(c.level) * 7u + (c.eight ? 1000u : 0u);
        std::vector<uint8_t> table(256 * 4), image(size_t(IW) * IH * (c.eight ? 1 : 4)), alpha(size_t(IW) * IH),
            mask(size_t(W) * H), dst(size_t(W) * H * 4);
        for (auto& b : table)
            b = uint8_t(noise(state));
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(noise(state) % (c.eight ? 6 : 256));
        for (auto& a : alpha)
            a = uint8_t(c.eight ? noise(state) % 18 : noise(state)); // 17: beyond the top level
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = uint8_t(i % 5 == 0 ? 0 : noise(state));
        for (auto& b : dst)
            b = uint8_t(noise(state));
        // The key: index 3, or the colour of the 24-bit image's pixel (2, 0)
        // copied to a few more pixels.
        int key = -2;
        if (c.key && c.eight)
            key = 3;
        if (c.key && !c.eight) {
            for (int p : { 2, 17, 18, 40 })
                std::memcpy(&image[size_t(p) * 4], &image[8], 4);
            // Bytes are stored B, G, R, so the key is built as R | G << 8 | B << 16 from bytes 10,
            // 9 and 8 of pixel 2, the same form valueAt uses.
            key = int(image[10] | image[9] << 8 | image[8] << 16);
        }
        const int bytes = c.eight ? 1 : 4;
        auto valueAt = [&](int x, int y) -> uint32_t {
            const uint8_t* p = &image[(size_t(y) * IW + x) * bytes];
            return c.eight ? p[0] : uint32_t(p[2] | p[1] << 8 | p[0] << 16);
        };

        Reference::Layer ref;
        ref.left = 1, ref.top = 1, ref.width = IW, ref.height = IH;
        ref.imageWidth = IW, ref.imageHeight = IH;
        ref.level = c.level;
        ref.key = key;
        ref.pixel = valueAt;
        if (c.eight)
            ref.table = [&](int i) {
                // Table entries are read the same way, with byte 3 as the top byte.
                return uint32_t(table[i * 4 + 2] | table[i * 4 + 1] << 8 | table[i * 4] << 16 | table[i * 4 + 3] << 24);
            };
        if (c.alpha)
            ref.alpha = [&](int x, int y) { return int(alpha[size_t(y) * IW + x]); };
        if (c.mask)
            ref.mask = [&](int x, int y) { return int(mask[size_t(y) * W + x]); };
        std::vector<uint8_t> expected = dst;
        // The reference runs over every destination pixel, including the border outside the layer
        // placed at (1, 1).
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Reference::drawLayerPixel(ref, x, y, &expected[(size_t(y) * W + x) * 4]);

        LayerDraw draw {};
        draw.image = Plane { image.data(), IW * bytes, IW, IH };
        if (c.alpha)
            draw.alpha = Plane { alpha.data(), IW, IW, IH };
        if (c.mask)
            draw.mask = Plane { mask.data(), W, W, H };
        draw.display = FCRect(1, 1, 1 + IW, 1 + IH);
        draw.source = FCRect(0, 0, IW, IH);
        draw.level = c.level;
        draw.colourKey = key;
        draw.colourTable = c.eight ? table.data() : nullptr;
        // drawLayer gets the whole destination as its clip and must match the reference byte for
        // byte.
        drawLayer(Plane { dst.data(), W * 4, W, H }, FCRect(0, 0, W, H), draw);
        EXPECT_EQ(dst, expected) << "8-bit " << c.eight << " level " << c.level << " key " << c.key << " alpha "
                                 << c.alpha << " mask " << c.mask;
    }
}
