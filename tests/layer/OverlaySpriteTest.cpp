#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "layer/AnimationFrames.h"
#include "layer/PictureDrawing.h"
#include "layer/ReferenceCompositor.h"
#include "layer/UxSpriteManager.h"

using namespace LayerCompositing;
using PictureDrawing::Picture;

namespace {

// A top-down picture of 4-byte pixels whose blue byte is the x and green
// byte the y of the pixel, so that every drawn pixel tells where it came
// from.
struct Pixels {
    int32_t width, height, bytes;
    std::vector<uint8_t> data;
    Pixels(int32_t w, int32_t h, int32_t bytesPerPixel = 4)
        : width(w)
        , height(h)
        , bytes(bytesPerPixel)
        , data(size_t(w) * h * bytesPerPixel)
    {
    }
    static Pixels traced(int32_t w, int32_t h)
    {
        Pixels p(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = p.at(x, y);
                px[0] = uint8_t(x);
                px[1] = uint8_t(y);
                px[2] = 0x80;
            }
        return p;
    }
    uint8_t* at(int32_t x, int32_t y) { return &data[(size_t(y) * width + x) * bytes]; }
    uint32_t colour(int32_t x, int32_t y) { return at(x, y)[0] | at(x, y)[1] << 8 | at(x, y)[2] << 16; }
    Plane plane() { return Plane { data.data(), width * bytes, width, height }; }
};

Picture pictureOf(Pixels& pixels)
{
    Picture picture {};
    picture.pixels = pixels.plane();
    return picture;
}

constexpr uint32_t kBlank = 0;

} // namespace

TEST(PictureDrawing, SameSizeIsClippedToDestinationClipAndPicture)
{
    Pixels source = Pixels::traced(8, 8), target(16, 16);
    // Part (2, 2)-(10, 10) of an 8 x 8 picture at (-1, 5): columns before
    // the destination, rows past the picture and past the clip show nothing.
    const FCRect drawn = PictureDrawing::drawPicture(
        target.plane(), FCRect(0, 0, 16, 9), pictureOf(source), FCRect(2, 2, 10, 10), FCRect(-1, 5, 7, 13), 16);
    EXPECT_EQ(drawn, FCRect(0, 5, 5, 9));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x < 5 && y >= 5 && y < 9;
            const uint32_t expected = inside ? uint32_t(x + 3) | uint32_t(y - 3) << 8 | 0x800000 : kBlank;
            ASSERT_EQ(target.colour(x, y), expected) << x << "," << y;
        }
}

TEST(PictureDrawing, ScaledTakesNearestPixelsAndLevelWeighs)
{
    Pixels source = Pixels::traced(4, 2), target(8, 4);
    EXPECT_EQ(PictureDrawing::drawPicture(
                  target.plane(), FCRect(0, 0, 8, 4), pictureOf(source), FCRect(0, 0, 4, 2), FCRect(0, 0, 8, 4), 16),
        FCRect(0, 0, 8, 4));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(target.colour(x, y), uint32_t(x / 2) | uint32_t(y / 2) << 8 | 0x800000);
    // Halving takes every second pixel, the centre rule keeping the odd ones.
    Pixels small(2, 1);
    PictureDrawing::drawPicture(
        small.plane(), FCRect(0, 0, 2, 1), pictureOf(source), FCRect(0, 0, 4, 2), FCRect(0, 0, 2, 1), 16);
    EXPECT_EQ(small.colour(0, 0), 0x800101u);
    EXPECT_EQ(small.colour(1, 0), 0x800103u);
    // Level 8 over black halves each channel (opacity 128 through alpha 255).
    Pixels white(1, 1), dark(2, 2);
    std::memset(white.data.data(), 0xFF, 4);
    PictureDrawing::drawPicture(
        dark.plane(), FCRect(0, 0, 2, 2), pictureOf(white), FCRect(0, 0, 1, 1), FCRect(0, 0, 2, 2), 8);
    EXPECT_EQ(dark.colour(1, 1), 0x808080u);
    EXPECT_TRUE(isEmpty(PictureDrawing::drawPicture(
        dark.plane(), FCRect(0, 0, 2, 2), pictureOf(white), FCRect(0, 0, 1, 1), FCRect(0, 0, 2, 2), 0)));
}

TEST(PictureDrawing, EightBitGoesThroughTheColourTableAndAlpha)
{
    // An 8-bit picture's alpha plane holds levels 0..16 (above 16 as 16):
    // 16 is opaque, 8 the opacity 128, 0 transparent.
    const uint8_t levels[] = { 16, 8, 1, 0, 17, 255 };
    const int n = int(sizeof levels);
    Pixels indices(n, 1, 1), alpha(n, 1, 1), target(n, 1);
    std::vector<uint8_t> table(1024, 0);
    table[4] = 0x11, table[5] = 0x22, table[6] = 0x33;
    table[8] = 0xFF, table[9] = 0xFF, table[10] = 0xFF;
    for (int i = 0; i < n; ++i) {
        indices.data[size_t(i)] = i == 0 ? 1 : 2;
        alpha.data[size_t(i)] = levels[i];
    }
    Picture picture {};
    picture.pixels = indices.plane();
    picture.alpha = alpha.plane();
    picture.colourTable = table.data();
    Pixels before = target;
    PictureDrawing::drawPicture(
        target.plane(), FCRect(0, 0, n, 1), picture, FCRect(0, 0, n, 1), FCRect(0, 0, n, 1), 16);
    EXPECT_EQ(target.colour(0, 0), 0x332211u);
    for (int i = 1; i < n; ++i) {
        uint8_t d[4], s[4] = { 0xFF, 0xFF, 0xFF, 0 };
        std::memcpy(d, &before.data[size_t(i) * 4], 4);
        Reference::blendPixel(d, s, Reference::opacityOf(std::min<int>(levels[i], 16)), -1, 16);
        EXPECT_EQ(target.colour(i, 0), uint32_t(d[2] | d[1] << 8 | d[0] << 16)) << "alpha level " << int(levels[i]);
    }
    EXPECT_EQ(target.colour(1, 0), 0x808080u); // by hand: weight 129 of 256
    EXPECT_EQ(target.colour(4, 0), 0xFFFFFFu);
    EXPECT_EQ(target.colour(3, 0), kBlank); // transparent
}

TEST(UxSpriteManager, MovesAlongTheCurveAndMarksOldAndNewPlaces)
{
    UxSpriteManager set;
    Pixels picture = Pixels::traced(10, 10);
    ASSERT_NE(set.addSprite(7, 0, pictureOf(picture), 0, 0), nullptr);
    EXPECT_EQ(set.addSprite(8, 8, pictureOf(picture), 0, 0), nullptr); // planes are -1 to 7
    EXPECT_EQ(set.addSprite(8, -2, pictureOf(picture), 0, 0), nullptr);
    Pixels target(200, 50);
    set.draw(target.plane(), FCRect(0, 0, 200, 50), 5, 5); // the layer at (5, 5)

    set.moveSprite(7, 100, 20, 10, 1, 1000); // accelerating, starting at 1000 ms
    set.calc(1005); // a quarter of the way
    EXPECT_EQ(set.sprite(7)->area.destination, FCRect(25, 5, 35, 15));
    // Still drawn at the start until drawn again: both places need redrawing.
    EXPECT_EQ(set.extent(5, 5), FCRect(5, 5, 40, 20));
    set.draw(target.plane(), FCRect(0, 0, 200, 50), 5, 5);
    EXPECT_EQ(target.colour(30, 10), 0x800000u); // the picture's top left
    EXPECT_EQ(set.extent(5, 5), FCRect(30, 10, 40, 20));
    set.calc(2000);
    EXPECT_EQ(set.sprite(7)->area.destination, FCRect(100, 20, 110, 30));
}

TEST(UxSpriteManager, PlanesDrawAndMarkInOrder)
{
    UxSpriteManager set;
    Pixels red(4, 4), blue(4, 4);
    for (int32_t i = 0; i < 16; ++i) {
        red.data[size_t(i) * 4 + 2] = 0xFF;
        blue.data[size_t(i) * 4] = 0xFF;
    }
    // Key order and plane order disagree: the plane decides.
    set.addSprite(1, 3, pictureOf(red), 0, 0);
    set.addSprite(2, -1, pictureOf(blue), 2, 0);
    set.addSprite(3, 5, pictureOf(blue), 40, 0);
    Pixels target(64, 8);
    set.draw(target.plane(), FCRect(0, 0, 64, 8), 0, 0);
    EXPECT_EQ(target.colour(3, 1), 0xFF0000u); // red (plane 3) over blue (plane -1)

    uint32_t flags = 0;
    FCRect clip(0, 0, 64, 8), bounds;
    FCXList<FCRect> list;
    set.markDirty(DirtyRects { flags, clip, list, bounds }, 0, 0);
    std::vector<FCRect> marked;
    auto* node = list.head();
    for (int32_t i = 0; i < list.count; ++i, node = node->next)
        marked.push_back(*node->item);
    // Plane -1 first, merged with plane 3 which overlaps it; then plane 5.
    EXPECT_EQ(marked, (std::vector<FCRect> { FCRect(0, 0, 6, 4), FCRect(40, 0, 44, 4) }));

    set.addSprite(3, 5, pictureOf(red), 50, 0); // replaces key 3, keeps its old place dirty
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(set.planeArea(5, 0, 0), FCRect(40, 0, 54, 4));
    set.clear();
    EXPECT_TRUE(isEmpty(set.extent(0, 0)));
}

TEST(AnimationFrames, FilmStripPlacementAndRamp)
{
    EXPECT_EQ(AnimationFrames::filmFrame(2, 4, 130, 20), FCRect(64, 0, 96, 20)); // 130 / 4 = 32
    EXPECT_TRUE(isEmpty(AnimationFrames::filmFrame(4, 4, 130, 20)));
    EXPECT_TRUE(isEmpty(AnimationFrames::filmFrame(0, 5, 4, 20)));
    EXPECT_TRUE(isEmpty(AnimationFrames::filmFrame(0, 0, 4, 20)));

    AnimationFrames::Piece piece {};
    // A 32 x 20 frame placed at (-5, 8) in area (0, 10)-(20, 40): cut on
    // the left by 5 and on the top by 2.
    ASSERT_TRUE(AnimationFrames::framePiece(FCRect(0, 10, 20, 40), -5, 8, FCRect(64, 0, 96, 20), piece));
    EXPECT_EQ(piece.target, FCRect(0, 10, 20, 28));
    EXPECT_EQ(piece.sourceX, 69);
    EXPECT_EQ(piece.sourceY, 2);
    EXPECT_FALSE(AnimationFrames::framePiece(FCRect(0, 10, 20, 40), 20, 8, FCRect(0, 0, 32, 20), piece));
    EXPECT_FALSE(AnimationFrames::framePiece(
        FCRect(0, 0, 20, 40), INT32_MAX, INT32_MAX, FCRect(0, 0, 32, 20), piece)); // no overflow

    // Per channel a + (b - a) * i / n, truncated toward zero.
    EXPECT_EQ(AnimationFrames::colourRamp(0x00FF0010, 0x000000FF, 4),
        (std::vector<uint32_t> { 0x00FF0010, 0x00C0004B, 0x00800087, 0x004000C3 }));
    EXPECT_TRUE(AnimationFrames::colourRamp(0, 0xFFFFFF, 0).empty());
}

TEST(PictureDrawing, CoordinatesNearTheEndsOfThe32BitRangeStayDefined)
{
    // A picture shown scaled over destinations reaching past both ends of
    // the range: the spans' products exceed 64 bits, nothing may overflow.
    Pixels source = Pixels::traced(4, 4), target(8, 8);
    const FCRect far[] = { FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), FCRect(INT32_MIN, 0, 5, 5),
        FCRect(-5, -5, INT32_MAX, INT32_MAX), FCRect(INT32_MAX - 3, INT32_MAX - 3, INT32_MAX, INT32_MAX) };
    for (const FCRect& to : far)
        for (const FCRect& from : { FCRect(0, 0, 4, 4), FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX) })
            PictureDrawing::drawPicture(target.plane(), FCRect(0, 0, 8, 8), pictureOf(source), from, to, 16);
    // The whole range shown onto the whole range maps each pixel onto
    // itself: the destination's (0, 0) shows the picture's (0, 0).
    Pixels one(1, 1);
    EXPECT_EQ(
        PictureDrawing::drawPicture(one.plane(), FCRect(0, 0, 1, 1), pictureOf(source),
            FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), FCRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 16),
        FCRect(0, 0, 1, 1));
    EXPECT_EQ(one.colour(0, 0), 0x800000u);
    // Shifting and placing saturate instead of wrapping past the ends.
    EXPECT_EQ(LayerCompositing::shiftedRect(FCRect(INT32_MAX - 5, 0, INT32_MAX - 1, 5), 10, 0), FCRect());
    EXPECT_EQ(
        LayerCompositing::shiftedRect(FCRect(-10, 0, 10, 5), INT32_MIN, 0), FCRect(INT32_MIN, 0, INT32_MIN + 10, 5));
    EXPECT_EQ(
        LayerCompositing::shiftedRect(FCRect(-10, 0, 10, 5), INT32_MAX, 0), FCRect(INT32_MAX - 10, 0, INT32_MAX, 5));
    EXPECT_EQ(
        LayerCompositing::shiftedRect(FCRect(0, 0, 10, 5), INT32_MAX - 5, 0), FCRect(INT32_MAX - 5, 0, INT32_MAX, 5));
    LayerCompositing::NewLayer layer { 3, 10, 10, INT32_MAX - 5, INT32_MIN, 10, 10, INT32_MAX - 2, -3, -1, 0 };
    const LayerCompositing::Placement placed = LayerCompositing::placeNewLayer(layer, 640, 480, FCRect());
    EXPECT_EQ(placed.display, FCRect(INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 10));
    EXPECT_EQ(placed.source, FCRect(INT32_MAX - 2, -3, INT32_MAX, 7));
    UxSpriteManager set;
    ASSERT_NE(set.addSprite(1, 0, pictureOf(source), INT32_MAX - 1, INT32_MIN + 1), nullptr);
    set.moveSprite(1, INT32_MAX - 2, INT32_MIN, 10, 0, 0);
    set.calc(5);
    set.draw(target.plane(), FCRect(0, 0, 8, 8), INT32_MAX, INT32_MIN);
    set.extent(INT32_MIN, INT32_MAX);
}
