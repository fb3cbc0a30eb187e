/*
 * Lays game text out in a rectangular area in one of four directions, drawing it piece by piece
 * through a target and moving a cursor kept in the shared state. layout splits the text at each
 * "\n" and asks the target how many bytes fit before the right edge. It breaks each line at
 * kinsoku and word-wrap points, and draws the pieces through draw, which advances the cursor by
 * the target's measured width. newLine moves to the next line for the current direction; when the
 * area is full, full either ends the print (2) or calls target.areaFull and homes the cursor (1).
 * All coordinate arithmetic goes through add, so it wraps.
 */
#include "text/PrintLayout.h"

#include <cstdio>
#include <cstring>

#include "foundation/TextCodePage.h"

// 表示開始位置が、文字表示領域の外にはみ出しています。(
const char kLineOutsideText[] = "\x95\x5C\x8E\xA6\x8A"
                                "J\x8En\x88\xCA\x92u\x82\xAA\x81"
                                "A\x95\xB6\x8E\x9A\x95\x5C\x8E\xA6\x97\xCC\x88\xE6\x82\xCC\x8A"
                                "O\x82\xC9\x82\xCD\x82\xDD\x8F"
                                "o\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
                                "B(";
// 表示許可領域外に初期化しようとしています\n
// 表示許可領域の左上座標で初期化して処理を継続します
const char kStartOutsideText[]
    = "\x95\x5C\x8E\xA6\x8B\x96\x89\xC2\x97\xCC\x88\xE6\x8A"
      "O\x82\xC9\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n"
      "\x95\x5C\x8E\xA6\x8B\x96\x89\xC2\x97\xCC\x88\xE6\x82\xCC\x8D\xB6\x8F\xE3\x8D\xC0\x95W\x82\xC5\x8F\x89\x8A\xFA"
      "\x89\xBB\x82\xB5\x82\xC4\x8F\x88\x97\x9D\x82\xF0\x8Cp\x91\xB1\x82\xB5\x82\xDC\x82\xB7";

namespace {

// Coordinates wrap rather than overflow, as the geometry records' do.
int32_t add(int32_t a, int64_t b)
{
    // Both values are added as uint32_t and cast back, so add(INT32_MAX, 1) gives INT32_MIN
    // instead of overflowing; b is first cut to 32 bits.
    return int32_t(uint32_t(a) + uint32_t(int32_t(b)));
}

// The length of the character at p, never past `end`.
int32_t characterLength(const char* p, const char* end)
{
    // A lead byte in the last position counts as one byte, so a cut double-byte character is never
    // read past end.
    return isLeadByte(static_cast<unsigned char>(*p)) && end - p >= 2 ? 2 : 1;
}

// The largest character boundary of text[0, length) not above `limit`.
int32_t boundaryAtOrBefore(const char* text, int32_t length, int32_t limit)
{
    int32_t at = 0;
    while (at < limit) {
        const int32_t next = at + characterLength(text + at, text + length);
        // For bytes "a", lead, trail, boundaries are 0, 1 and 3: a limit of 2 stops at 1, because
        // the character at 1 would end at 3.
        if (next > limit)
            break;
        at = next;
    }
    return at;
}

} // namespace

PrintLayout::PrintLayout(PrintLayoutState& state, PrintLayoutTarget& target)
    : state(state)
    , target(target)
{
}

int32_t PrintLayout::direction() const
{
    const bool vertical = (state.flags & PrintLayoutState::kVertical) != 0;
    const bool reversed = (state.flags & PrintLayoutState::kReversed) != 0;
    // Four codes: 1 is horizontal from the left, 2 vertical, 4 horizontal from the right, 8
    // vertical from the bottom; the switches below often let 2 or 4 fall to default.
    return vertical ? (reversed ? 8 : 2) : (reversed ? 4 : 1);
}

bool PrintLayout::inArea(int32_t x, int32_t y) const
{
    const FCRect& a = state.area;
    // right and bottom are exclusive.
    return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
}

FCPoint PrintLayout::areaCorner() const
{
    const FCRect& a = state.area;
    // The corner where a direction's first line begins. Code 8 uses bottom-right, codes 2 and 4
    // use top-right, and the -1 turns an exclusive edge into a pixel: an area 0..640 gives x 639.
    switch (direction()) {
    case 1:
        return FCPoint(a.left, a.top);
    case 8:
        return FCPoint(add(a.right, -1), add(a.bottom, -1));
    default:
        return FCPoint(add(a.right, -1), a.top);
    }
}

FCPoint PrintLayout::startCorner() const
{
    const FCRect& a = state.area;
    const FCPoint& o = state.startOffset;
    // indent is applied along the line from the starting edge, and startOffset moves inward from
    // the corner. For code 2 with right 640 and o.x 10, x is 629.
    switch (direction()) {
    case 1:
        return FCPoint(add(add(a.left, state.indent), o.x), add(a.top, o.y));
    case 2:
        return FCPoint(add(add(a.right, -int64_t(o.x)), -1), add(add(a.top, state.indent), o.y));
    case 4:
        return FCPoint(add(add(add(a.right, -int64_t(state.indent)), -int64_t(o.x)), -1), add(a.top, o.y));
    default:
        return FCPoint(
            add(add(a.right, -int64_t(o.x)), -1), add(add(add(a.bottom, -int64_t(state.indent)), -int64_t(o.y)), -1));
    }
}

void PrintLayout::home()
{
    setPosition(startCorner());
}

void PrintLayout::setPosition(const FCPoint& point)
{
    // A point outside the area is not kept: the target is warned, the cursor goes to the
    // direction's corner, and indent is cleared.
    if (inArea(point.x, point.y)) {
        state.cursor = point;
        return;
    }
    target.warnStartOutside(kStartOutsideText);
    state.cursor = areaCorner();
    state.indent = 0;
}

bool PrintLayout::lineFits() const
{
    const FCRect& a = state.area;
    const int64_t x = state.cursor.x;
    const int64_t y = state.cursor.y;
    auto within = [](int64_t v, int64_t low, int64_t highExclusive) { return v >= low && v < highExclusive; };
    // Horizontal directions need the whole line height below y; vertical ones need the column left
    // of x. With top 0, bottom 100, pitch 24 and y 80, 80+23 = 103 is outside, so the line does
    // not fit. The 64-bit values keep y+pitch from overflowing.
    if (direction() == 1 || direction() == 4)
        return within(x, a.left, a.right) && within(y + state.linePitch - 1, a.top, a.bottom);
    return within(x - state.linePitch, a.left, a.right) && within(y, a.top, a.bottom);
}

int32_t PrintLayout::newLine(bool reportFull)
{
    const FCRect& a = state.area;
    FCPoint next = state.cursor;
    // Horizontal lines step down by linePitch and return to the indented left or right edge.
    // Vertical lines step left by linePitch and return to the indented top or bottom.
    switch (direction()) {
    case 1:
        next = FCPoint(add(a.left, state.indent), add(next.y, state.linePitch));
        break;
    case 2:
        next = FCPoint(add(next.x, -int64_t(state.linePitch)), add(a.top, state.indent));
        break;
    case 4:
        next = FCPoint(add(add(a.right, -int64_t(state.indent)), -1), add(next.y, state.linePitch));
        break;
    default:
        next = FCPoint(add(next.x, -int64_t(state.linePitch)), add(add(a.bottom, -int64_t(state.indent)), -1));
        break;
    }
    // Past the far edge the area is full: going back to the corner would
    // draw over the text before the player has read it.
    const bool pastFarEdge = (direction() == 1 || direction() == 4) ? next.y >= a.bottom : next.x < a.left;
    if (pastFarEdge) {
        state.cursor = next;
        const int32_t result = full(reportFull);
        if (result == 2) {
            // The next print starts inside the area, at its corner.
            state.indent = 0;
            state.cursor = areaCorner();
        }
        return result;
    }
    // The next line may still land outside on a near side, for example when indent pushes it past
    // the edge. It is reported, then restarted at the corner without indent.
    if (!inArea(next.x, next.y)) {
        char notice[sizeof(kLineOutsideText) + 96];
        // Width and height are taken in unsigned arithmetic, so they wrap like the coordinates.
        std::snprintf(notice, sizeof(notice), "%s%d,%d %dx%d in:%d,%d) \n", kLineOutsideText, a.left, a.top,
            int32_t(uint32_t(a.right) - uint32_t(a.left)), int32_t(uint32_t(a.bottom) - uint32_t(a.top)), next.x,
            next.y);
        target.debugNotice(notice);
        state.indent = 0;
        next = areaCorner();
    }
    state.cursor = next;
    // Inside the area, the whole line may still not fit (its pitch reaching past the bottom), and
    // that counts as full too.
    return lineFits() ? 0 : full(reportFull);
}

int32_t PrintLayout::full(bool reportFull)
{
    // Returns 2 (end the print) when the style or the caller asks for it. Otherwise it returns 1
    // after areaFull and home have reset the cursor.
    if ((state.styleFlags & PrintLayoutState::kReportFull) || reportFull)
        return 2;
    // An empty area shows nothing to wait for, and would ask for the click
    // again at every character: the print ends instead.
    const FCRect& a = state.area;
    if (a.right <= a.left || a.bottom <= a.top)
        return 2;
    target.areaFull();
    home();
    return 1;
}

bool PrintLayout::inKinsoku(const char* character, const char* end) const
{
    // A null set is treated as empty. Entries are walked with the same lead-byte rule, and only a
    // whole character of equal length matches, so a single byte never matches half of a
    // double-byte entry.
    const char* set = state.kinsoku ? state.kinsoku : "";
    const char* setEnd = set + std::strlen(set);
    const int32_t length = characterLength(character, end);
    for (const char* p = set; p < setEnd;) {
        const int32_t n = characterLength(p, setEnd);
        if (n == length && std::memcmp(p, character, size_t(n)) == 0)
            return true;
        p += n;
    }
    return false;
}

int32_t PrintLayout::wrapPoint(const char* piece, int32_t fit, const char* end) const
{
    int32_t at = fit;
    if (!(state.flags & PrintLayoutState::kNoKinsoku) && state.kinsoku && *state.kinsoku) {
        // Back, one character at a time, while the character that would
        // begin the next line may not. If that reaches the start of the
        // piece, the original break stands: a piece is never empty.
        int32_t back = fit;
        // With fit 10, if the character at 10 is in the set and the one at 9 is not, back becomes
        // 9. The character at 9 then moves to the next line with it. boundaryAtOrBefore is bounded
        // by fit, so no walk passes the piece.
        while (back > 0 && inKinsoku(piece + back, end))
            back = boundaryAtOrBefore(piece, fit, back - 1);
        if (back > 0)
            at = back;
    }
    if (state.wordWrap) {
        // The last space after the piece's first character begins the next
        // piece.
        int32_t space = 0;
        // For "ab cd ef" with at 7, the space at 5 wins, so "ab cd" is drawn and " ef" begins the
        // next piece. A space at 0 is ignored so the piece stays non-empty.
        for (int32_t i = 0; i < at; i += characterLength(piece + i, piece + at)) {
            if (i > 0 && piece[i] == ' ')
                space = i;
        }
        if (space > 0)
            at = space;
    }
    return at;
}

void PrintLayout::draw(const char* piece, int32_t length)
{
    // The first piece's position is kept until pieceDrawn is cleared.
    if (!state.pieceDrawn) {
        state.firstPiece = state.cursor;
        state.pieceDrawn = true;
    }
    const int32_t x = state.cursor.x;
    const int32_t y = state.cursor.y;
    // Outside palette mode, the outline is four copies shifted one pixel each way, drawn before
    // the text so the text lies on top.
    if ((state.styleFlags & PrintLayoutState::kOutline) && !state.paletteMode) {
        target.drawPiece(add(x, -1), y, piece, length, true);
        target.drawPiece(add(x, 1), y, piece, length, true);
        target.drawPiece(x, add(y, -1), piece, length, true);
        target.drawPiece(x, add(y, 1), piece, length, true);
    }
    target.drawPiece(x, y, piece, length, false);
    // The cursor moves by the target's measured width, not by anything the draw returns.
    state.cursor.x = add(x, target.textWidth(piece, length));
}

int32_t PrintLayout::layout(const char* text, int32_t length)
{
    // A length of zero or less gives an empty range: memchr scans nothing, no piece is drawn, and
    // 0 is returned.
    const char* end = text + (length > 0 ? length : 0);
    const bool outline = (state.styleFlags & PrintLayoutState::kOutline) != 0;
    bool firstLine = true;
    for (const char* line = text;;) {
        // Every "\n" ends a line, even after a lead byte: characters are
        // walked inside the line only.
        const void* newLineAt = std::memchr(line, '\n', size_t(end - line));
        const char* lineEnd = newLineAt ? static_cast<const char*>(newLineAt) : end;
        // The first line continues at the current cursor; each later line starts with newLine, and
        // a 2 from it ends the whole print.
        if (!firstLine && newLine() == 2)
            return 2;
        // After a new line nothing is gained by another one when nothing
        // fits: the line is as wide as lines get.
        bool atLineStart = !firstLine;
        firstLine = false;

        const char* p = line;
        while (p < lineEnd) {
            const int32_t remaining = int32_t(lineEnd - p);
            const int64_t available64 = int64_t(state.area.right) - state.cursor.x - state.indent - state.rightMargin;
            // available is right minus cursor, indent and rightMargin, clamped to 0..INT32_MAX so
            // the target gets a sane width.
            const int32_t available = available64 < 0 ? 0 : available64 > INT32_MAX ? INT32_MAX : int32_t(available64);
            int32_t fit = available > 0 ? target.fitBytes(p, remaining, available) : 0;
            fit = fit < 0 ? 0 : fit > remaining ? remaining : fit;
            if (outline) {
                // In outline style, bytes are dropped until the text's width plus 4 fits
                // available.
                while (fit > 0 && int64_t(target.textWidth(p, fit)) + 4 > available)
                    --fit;
            }
            // The target's byte count may split a double-byte character; it is pulled back to a
            // boundary.
            fit = boundaryAtOrBefore(p, remaining, fit);
            int32_t pieceEnd = remaining;
            // If nothing fits mid-line, a new line is tried and the same bytes are measured again.
            // If nothing fits at a line start, one character is drawn so the loop always advances.
            if (fit == 0) {
                if (!atLineStart) {
                    if (newLine() == 2)
                        return 2;
                    atLineStart = true;
                    continue;
                }
                // Narrower than one character: draw it anyway so the text
                // moves on.
                fit = characterLength(p, lineEnd);
            }
            // With kCutLines, what fits is drawn and the rest of the line is skipped by the break
            // below.
            if ((state.styleFlags & PrintLayoutState::kCutLines) && fit < remaining)
                pieceEnd = fit; // the rest of the line is dropped
            if (fit < pieceEnd) {
                // wrapPoint returns at least 1 when fit is at least 1, so each wrapped piece
                // advances p.
                const int32_t at = wrapPoint(p, fit, lineEnd);
                draw(p, at);
                p += at;
                if (newLine() == 2)
                    return 2;
                atLineStart = true;
                continue;
            }
            if (state.styleFlags & PrintLayoutState::kCentre) {
                // Only a piece that ends its line is centred. An area 640 wide with text 200 wide
                // starts the piece at left+220; text wider than the area keeps its x.
                const int64_t offset
                    = (int64_t(state.area.right) - state.area.left - target.textWidth(p, pieceEnd)) / 2;
                if (offset > 0)
                    state.cursor.x = add(state.area.left, offset);
            }
            draw(p, pieceEnd);
            atLineStart = false;
            if (pieceEnd < remaining)
                break;
            p += pieceEnd;
        }
        // Text ending in "\n" goes round once more with an empty line, which still calls newLine.
        if (lineEnd >= end)
            return 0;
        line = lineEnd + 1;
    }
}
