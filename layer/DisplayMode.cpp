/*
 * Turns display-mode records into behaviour and text. It fills records from preset codes or from
 * comma-separated ini lines, picks the resize method and texture filter a record asks for, and
 * builds the description shown to the player in either language. It also does the geometry of
 * scaling dirty rectangles, sizing windows and planning full screen. The functions share no state
 * and each works only on its arguments. chooseDisplayMode sits on top: it tries a parsed layout
 * line first and falls back to a preset, and the other functions read the flags that either path
 * leaves in the record.
 */
#include "layer/DisplayMode.h"

#include <algorithm>
#include <cstdint>

// When several resolution bits are set, mode 1 wins, then 2, then 0, then 3. A record with none of
// them counts as mode 1.
int32_t FCDisplayMode::resolutionMode() const
{
    if (flags & kResolutionMode1)
        return 1;
    if (flags & kResolutionMode2)
        return 2;
    if (flags & kResolutionMode0)
        return 0;
    if (flags & kResolutionMode3)
        return 3;
    return 1;
}

void applyDisplayModePreset(FCDisplayMode& record, int32_t code)
{
    // The record is cleared first, so an unknown code that lacks bit 0x8000 leaves every field
    // zero, including flags.
    record = FCDisplayMode {};
    using M = FCDisplayMode;
    switch (code) {
    case -1:
        record.flags = 0x20180;
        return;
    case 1:
        record.flags = M::kValid | M::kResizable | M::kKeepAspect | M::kResolutionMode0 | M::kBalance;
        return;
    case 2:
        record.flags = M::kValid | M::kKeepAspect | M::kResolutionMode2 | M::kBalance;
        return;
    case 3:
        record.flags = M::kValid | M::kResizable | M::kKeepAspect | M::kResolutionMode0 | M::kDirect3D;
        return;
    default:
        break;
    }
    // Codes outside the four fixed ones are bit fields. 0x8000 marks them valid, 0x100 and 0x200
    // give the aspect bits, bits 0x6000 pick the form, and the low four bits pick the method. For
    // example, 0xA001 gives valid, resizable, resolution mode 0 and balance.
    if (!(code & 0x8000))
        return;
    record.flags = M::kValid;
    if (code & 0x100) {
        record.flags |= M::kKeepAspect;
        // The adjusted bit is only honoured together with keep-aspect. 0x200 without 0x100 has no
        // effect.
        if (code & 0x200)
            record.flags |= M::kAspectAdjusted;
    }
    const int32_t low = code & 0xF;
    switch (code & 0x6000) {
    case 0:
        // The not-resizable resolution-change form ends as the plain preset.
        record.flags = 0x20180;
        break;
    case 0x2000:
        // Low value 1 selects balance and 2 selects quality. Every other low value, 0 included,
        // selects speed.
        record.flags |= M::kResizable | M::kResolutionMode0
            | (low == 1        ? M::kBalance
                    : low == 2 ? M::kQuality
                               : M::kSpeed);
        break;
    case 0x4000: {
        record.flags |= M::kResizable | M::kResolutionMode0 | M::kDirect3D;
        // Low values 1, 2 and 0 map to shader methods 3, 2 and 4, and any other low value to 0.
        // The shader number is kept from bit 8 of direct3DOptions upwards.
        const uint32_t shader = low == 1 ? 3 : low == 2 ? 2 : low == 0 ? 4 : 0;
        record.direct3DOptions = shader << 8;
        break;
    }
    // Both form bits set (0x6000) adds nothing, so only the valid and aspect bits remain.
    default:
        break;
    }
}

namespace {

// One number of an ini line: blanks, a sign, then "0x" hexadecimal, "0b"
// binary or decimal; wraps like the 32-bit value it is.
bool readNumber(const char*& p, int32_t& value)
{
    // Leading blanks are skipped. The caller's pointer is moved past everything consumed, which
    // lets the line parser continue from where the number ended.
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint32_t result = 0;
    bool any = false;
    auto digit = [](char c) -> int {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : 99;
    };
    int base = 10;
    // The prefix is taken only when a digit of that base follows. "0x" on its own therefore reads
    // as 0, and parsing stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B') && (p[2] == '0' || p[2] == '1')) {
        base = 2;
        p += 2;
    }
    // The digit lambda returns 99 for any non-digit, which ends the loop. In decimal, letters a to
    // f give 10 to 15, which are not below the base and also end it.
    while (digit(*p) < base) {
        // The value wraps modulo 2^32: "4294967297" reads as 1.
        result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit(*p++));
        any = true;
    }
    // Negation is done on the unsigned value, so "-1" gives 0xFFFFFFFF reinterpreted as -1. A sign
    // followed by no digits yields 0 and returns false.
    value = static_cast<int32_t>(negative ? 0u - result : result);
    return any;
}

} // namespace

bool parseDisplayModeLine(const char* line, FCDisplayMode& record)
{
    if (!line)
        return false;
    int32_t fields[8] = {};
    int32_t count = 0;
    const char* p = line;
    // At most eight comma-separated fields are read. Text after a number up to the next comma is
    // ignored, an empty or non-numeric field stores 0, and missing trailing fields stay 0.
    while (count < 8) {
        int32_t value = 0;
        const bool any = readNumber(p, value);
        fields[count++] = any ? value : 0;
        while (*p && *p != ',')
            ++p;
        if (*p != ',')
            break;
        ++p;
    }
    const char* first = line;
    int32_t probe;
    // The line is rejected when its first field has no digits. The record is then left unchanged.
    if (!readNumber(first, probe))
        return false;
    // owner is the only field that survives the reset. Everything else comes from the line.
    void* owner = record.owner;
    record = FCDisplayMode {};
    record.owner = owner;
    record.flags = static_cast<uint32_t>(fields[0]);
    record.identifier = fields[1];
    record.fullWidth = fields[2];
    record.fullHeight = fields[3];
    record.direct3DOptions = static_cast<uint32_t>(fields[4]);
    record.displayWidth = fields[5];
    record.displayHeight = fields[6];
    // The eighth field is kept only when the flags field is positive as a signed number. Zero or a
    // value with bit 31 set stores 0.
    record.further = fields[0] < 1 ? 0 : fields[7];
    return true;
}

uint32_t resizeMethodFor(const FCDisplayMode& record, bool fullScreen)
{
    using M = FCDisplayMode;
    // Scaling must be enabled for the current mode (full screen or window) before any method is
    // chosen.
    if (!(record.flags & (fullScreen ? M::kScaleInFullScreen : M::kScaleInWindow)))
        return kResizeNone;
    if (record.flags & M::kDirect3D) {
        // Shader methods above 4 name no effect: the texture filter serves.
        const int32_t shader = record.shaderMethod();
        if (shader >= 1 && shader <= 4)
            return kResizeEffect + static_cast<uint32_t>(shader);
        // The texture filter index is added to the base constant, so each filter maps to its own
        // method number.
        return kResizeTextureFilter + static_cast<uint32_t>(record.textureFilter());
    }
    // Among the CPU methods, quality takes precedence over balance, and balance over speed. This
    // order differs from the one methodName uses for the text.
    if (record.flags & M::kQuality)
        return kResizeQuality;
    if (record.flags & M::kBalance)
        return kResizeBalance;
    if (record.flags & M::kSpeed)
        return kResizeSpeed;
    return kResizeNone;
}

uint32_t direct3DFilter(int32_t filterIndex)
{
    static const uint32_t filters[5] = { 1, 2, 3, 6, 7 };
    // Any index outside 0..4 falls back to 1, the same value index 0 gives.
    return filterIndex >= 0 && filterIndex < 5 ? filters[filterIndex] : 1;
}

namespace {

struct Text {
    FCString out;
    bool english;
    // One string of each pair is appended, chosen by the english flag given when the Text was
    // built.
    void add(const char* japanese, const char* inEnglish) { out.append(english ? inEnglish : japanese); }
    void number(int32_t value) { out.appendNumber(value); }
};

void methodName(Text& text, const FCDisplayMode& record)
{
    using M = FCDisplayMode;
    // Speed is checked before balance and quality, so a record with several of these bits is
    // described by the first one found. Without any of them or Direct3D, nothing is appended.
    if (record.flags & M::kSpeed)
        return text.add("\x83\\\x83t\x83g\x83"
                        "E\x83"
                        "F\x83"
                        "A\x81i\x91\xac\x93x\x8f"
                        "d\x8e\x8b\x81j",
            "speed(CPU)");
    if (record.flags & M::kBalance)
        return text.add("\x83\\\x83t\x83g\x83"
                        "E\x83"
                        "F\x83"
                        "A\x81i\x83o\x83\x89\x83\x93\x83X\x81j",
            "balance(CPU)");
    if (record.flags & M::kQuality)
        return text.add("\x83\\\x83t\x83g\x83"
                        "E\x83"
                        "F\x83"
                        "A\x81i\x95i\x8e\xbf\x8f"
                        "d\x8e\x8b\x81j",
            "quality(CPU)");
    if (!(record.flags & M::kDirect3D))
        return;
    text.add("Direct3D\x81i", "Direct3D (");
    switch (record.shaderMethod()) {
    case 0:
        // The texture filter names the method only when the shader method is 0. Unknown filter or
        // shader numbers leave the parentheses empty.
        switch (record.textureFilter()) {
        case 0:
            text.add("\x83|\x83"
                     "C\x83\x93\x83g\x83T\x83\x93\x83v\x83\x8b",
                "point sampling");
            break;
        case 1:
            text.add("\x83o\x83"
                     "C\x83\x8a\x83j\x83"
                     "A\x95\xe2\x8a\xd4",
                "Bilinear");
            break;
        case 2:
            text.add("\x88\xd9\x95\xfb\x90\xab", "Anisotropic");
            break;
        case 3:
            text.add("\x83s\x83\x89\x83~\x83"
                     "b\x83h",
                "Pyramid");
            break;
        case 4:
            text.add("\x83K\x83"
                     "E\x83X",
                "Gaussian");
            break;
        default:
            break;
        }
        break;
    case 1:
        text.add("PSFIX \x83|\x83"
                 "C\x83\x93\x83g\x83T\x83\x93\x83v\x83\x8b",
            "PSFIX point sampling");
        break;
    case 2:
        text.add("PS3.0 lanczos3", "PS3.0 lanczos3");
        break;
    case 3:
        text.add("PS3.0 bi-cubic", "PS3.0 bi-cubic");
        break;
    case 4:
        text.add("PS2.0 bi-linear", "PS2.0 bi-linear");
        break;
    default:
        break;
    }
    text.add("\x81j", ")");
}

void aspectText(Text& text, const FCDisplayMode& record)
{
    if (record.flags & FCDisplayMode::kKeepAspect)
        text.add("\x88\xdb\x8e\x9d\x82\xb3\x82\xea\x82\xdc\x82\xb7", "enabled");
    else
        text.add("\x8e\xa9\x97R\x82\xc9\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7", "disabled");
}

bool sameAspect(int64_t w1, int64_t h1, int64_t w2, int64_t h2)
{
    // Aspect ratios are compared by cross-multiplying in 64 bits: 1920x1080 against 1280x720 gives
    // 1382400 on both sides. Sizes of zero make both products zero, so they count as matching.
    return w1 * h2 == h1 * w2;
}

} // namespace

FCString displayModeText(const FCDisplayMode& record, int32_t viewWidth, int32_t monitorWidth, int32_t monitorHeight,
    bool english, bool reductionBanned)
{
    using M = FCDisplayMode;
    Text text { FCString(""), english };
    text.add("\x81\x9c\x83"
             "E\x83"
             "B\x83\x93\x83h\x83"
             "E\x8e\x9e",
        "on window mode");
    // The window section depends only on the resizable bit. The reduction notice appears only for
    // resizable records.
    if (record.flags & M::kResizable) {
        text.add("\n\x83"
                 "E\x83"
                 "B\x83\x93\x83h\x83"
                 "E\x82\xcc\x83T\x83"
                 "C\x83Y\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7",
            "\nyou can change the window size");
        if (reductionBanned)
            text.add("\n\x81\xa6\x96{\x8d\xec\x95i\x82\xcd\x8fk\x8f\xac\x91\xa4\x82\xcc\x95\xcf\x8c`"
                     "\x82\xaa\x8b\xd6\x8e~\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
                "\n(reduced deformation has been banned by maker.)");
        text.add("\n\x81{\x8f"
                 "c\x89\xa1\x94\xe4\x81"
                 "F",
            "\n+keep aspect ratio: ");
        aspectText(text, record);
        text.add("\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
                 "F",
            "\n+deformation method: ");
        methodName(text, record);
    } else {
        text.add("\n\x83"
                 "E\x83"
                 "B\x83\x93\x83h\x83"
                 "E\x82\xcc\x83T\x83"
                 "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j",
            "\ncannot change the window size. (default)");
        text.add("\n\x81{\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7",
            "\n+this is the fastest.");
    }
    text.add("\n", "\n");
    text.add("\n\x81\x9c\x83t\x83\x8b\x83X\x83N\x83\x8a\x81[\x83\x93\x8e\x9e", "\non fullscreen mode");
    const bool monitorAspect = sameAspect(record.fullWidth, record.fullHeight, monitorWidth, monitorHeight);
    // The method line is left out wherever the text says the picture is only centered, since no
    // scaling is then described.
    bool methodLine = true;
    if (record.flags & M::kResizable) {
        text.add(
            "\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
            "\nno change monitor resolution.");
        text.add("\n\x83"
                 "E\x83"
                 "B\x83\x93\x83h\x83"
                 "E\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xf0\x95\xcf\x82\xa6\x82\xc4\x8d\xc5\x91\xe5\x89\xbb\x82\xb5\x82"
                 "\xdc\x82\xb7",
            "\nwindows size is changed by maximization.");
        text.add("\n\x81{\x8f"
                 "c\x89\xa1\x94\xe4\x81"
                 "F",
            "\n+keep aspect ratio: ");
        aspectText(text, record);
    } else if (record.resolutionMode() == 0) {
        text.add(
            "\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
            "\nno change monitor resolution.");
        text.add("\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
            "\nand centering.");
    } else if (record.fullWidth == monitorWidth && record.fullHeight == monitorHeight) {
        text.add(
            "\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
            "\nno change monitor resolution.");
        text.add("\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
            "\nand centering.");
        methodLine = false;
    } else {
        text.add("\n\x95\xcf\x8dX\x8c\xe3\x82\xcc\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x81"
                 "F",
            "\nmonitor resolution: ");
        text.number(record.fullWidth);
        text.add("x", "x");
        text.number(record.fullHeight);
        if (monitorAspect) {
            text.add("\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
                "\n and centering.");
            methodLine = false;
        } else {
            text.add("\n\x81I\x83\x82\x83j\x83^\x82\xcc\x83"
                     "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xc6\x88\xd9\x82\xc8\x82\xe9\x89\xf0\x91\x9c\x93x\x81I",
                "\nIt is different from aspect ratio of monitor!");
            if (!(record.flags & M::kKeepAspect)) {
                text.add("\n\x81@\x88\xe1\x82\xa4\x83"
                         "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xc5\x95\\\x8e\xa6\x82\xb3\x82\xea\x82\xdc\x82\xb7",
                    "\n be displayed in a incorrect aspect ratio.");
                text.add(
                    "\n\x81@\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
                    "\n and centering.");
                methodLine = false;
            } else {
                // A display width below the full width is described as a width adjustment.
                // Otherwise the height is said to be adjusted.
                if (record.displayWidth < record.fullWidth)
                    text.add("\n\x81@\x89\xa1\x82\xf0\x92\xb2\x90\xae\x82\xb5\x82\xc4\x83"
                             "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xf0\x88\xdb\x8e\x9d\x82\xb7\x82\xe9",
                        "\n adjust WIDTH and keep aspect ratio.");
                else
                    text.add("\n\x81@\x8f"
                             "c\x82\xf0\x92\xb2\x90\xae\x82\xb5\x82\xc4\x83"
                             "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xf0\x88\xdb\x8e\x9d\x82\xb7\x82\xe9",
                        "\n adjust HEIGHT and keep aspect ratio.");
                text.add("\n\x81@\x95\\\x8e\xa6\x83T\x83"
                         "C\x83Y\x81"
                         "F",
                    "\n display size: ");
                text.number(record.displayWidth);
                text.add("x", "x");
                text.number(record.displayHeight);
            }
        }
    }
    if (methodLine) {
        text.add("\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
                 "F",
            "\n+deformation method: ");
        // No scaling is needed when the view already has the full-screen width and that size has
        // the monitor's aspect ratio.
        if (viewWidth == record.fullWidth && monitorAspect)
            text.add("\x95\xcf\x8c`\x82\xcd\x95s\x97v\x82\xc5\x82\xb7", "no deformation");
        else
            methodName(text, record);
    }
    text.add("\n", "\n");
    text.add("\n\x81\x9c\x82\xb2\x92\x8d\x88\xd3", "\n\x81\x9c\x82\xb2\x92\x8d\x88\xd3");
    text.add("\n\x83v\x83\x89\x83"
             "C\x83}\x83\x8a\x83\x82\x83j\x83^\x82\xc5\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
             "\x83\x93\x82\xf0\x8ds\x82\xa4\x8f\xea\x8d\x87",
        "\nwhen fullscreen on primary monitor...");
    text.add("\n1.\x83"
             "E\x83"
             "B\x83\x93\x83h\x83"
             "E\x82\xf0\x83v\x83\x89\x83"
             "C\x83}\x83\x8a\x83\x82\x83j\x83^\x8f\xe3\x82\xc9\x94z\x92u\x82\xb7\x82\xe9",
        "\n1.if there is window in primary monitor.");
    text.add("\n\x81@\x81\xa8\x92\xca\x8f\xed\x92\xca\x82\xe8\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
             "\x83\x93\x89\xbb\x82\xb3\x82\xea\x82\xe9",
        "\n ->fullscreen uses the whole screen.");
    text.add("\n2.\x83"
             "E\x83"
             "B\x83\x93\x83h\x83"
             "E\x82\xf0\x91\xbc\x82\xcc\x83\x82\x83j\x83^\x8f\xe3\x82\xc9\x94z\x92u\x82\xb7\x82\xe9",
        "\n2.if there is window in other monitor...");
    text.add("\n\x81@\x81\xa8\x83^\x83X\x83N\x83o\x81["
             "\x93\x99\x82\xf0\x8f\x9c\x82\xa2\x82\xbd\x97\xcc\x88\xe6\x82\xc5\x8d\xc5\x91\xe5\x89\xbb\x82\xb3\x82\xea"
             "\x82\xe9",
        "\n ->fullscreen uses the whole screen, excluding taskbar and something like that.");
    text.add("\n", "\n");
    return text.out;
}

namespace {

int64_t gcd(int64_t a, int64_t b)
{
    // Euclid's algorithm. With the positive sizes mapDirtyRect passes, the result is positive, so
    // the divisor in alignAxis is never zero.
    while (b) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Edges of one axis: widened, clipped to the picture, moved outwards to
// the nearest coordinates whose scaled values are whole.
void alignAxis(int32_t low, int32_t high, int32_t widen, int32_t picture, int32_t destination, int32_t& sourceLow,
    int32_t& sourceHigh, int32_t& destinationLow, int32_t& destinationHigh)
{
    int64_t a = static_cast<int64_t>(low) - widen, b = static_cast<int64_t>(high) + widen;
    if (a < 0)
        a = 0;
    if (b > picture)
        b = picture;
    // Source x has a whole destination x when x * destination is a multiple
    // of picture, i.e. when x is a multiple of picture / gcd.
    const int64_t period = picture / gcd(picture, destination);
    // The low edge rounds down and the high edge rounds up to a multiple of the period. With
    // picture 640 and destination 960, the period is 2, so source edges 5..9 become 4..10 and map
    // to 6..15 in the destination.
    a = a / period * period;
    b = (b + period - 1) / period * period;
    sourceLow = static_cast<int32_t>(a);
    sourceHigh = static_cast<int32_t>(b);
    destinationLow = static_cast<int32_t>(a * destination / picture);
    destinationHigh = static_cast<int32_t>(b * destination / picture);
}

int32_t roundScaled(int32_t edge, int32_t picture, int32_t destination)
{
    const int64_t product = static_cast<int64_t>(edge) * destination;
    // Division truncates toward zero. A negative remainder is therefore shifted into 0..picture-1,
    // turning the quotient into a floor.
    int64_t quotient = product / picture, remainder = product % picture;
    if (remainder < 0) {
        quotient -= 1;
        remainder += picture;
    }
    // Rounding is to nearest, with exact halves going down: edge 3 of picture 4 scaled to 2 is 1.5
    // and gives 1.
    if (remainder * 2 > picture)
        ++quotient;
    return static_cast<int32_t>(quotient);
}

int32_t clampTo(int64_t v, int32_t low, int32_t high)
{
    return static_cast<int32_t>(v < low ? low : v > high ? high : v);
}

} // namespace

MappedRect mapDirtyRect(const FCRect& dirty, int32_t pictureWidth, int32_t pictureHeight, int32_t destinationWidth,
    int32_t destinationHeight, int32_t widen, bool exactEdges)
{
    MappedRect out;
    out.source = out.destination = FCRect(0, 0, 0, 0);
    // Any non-positive size yields empty source and destination rectangles at the origin, as does
    // a dirty rectangle that misses the picture.
    if (pictureWidth < 1 || pictureHeight < 1 || destinationWidth < 1 || destinationHeight < 1)
        return out;
    const FCRect clipped(clampTo(dirty.left, 0, pictureWidth), clampTo(dirty.top, 0, pictureHeight),
        clampTo(dirty.right, 0, pictureWidth), clampTo(dirty.bottom, 0, pictureHeight));
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return out;
    // Without exact edges, each axis is widened and snapped so that source and destination edges
    // correspond exactly. With exact edges, the source is kept as clipped and the destination
    // edges are rounded to the nearest pixel.
    if (!exactEdges) {
        alignAxis(clipped.left, clipped.right, widen, pictureWidth, destinationWidth, out.source.left, out.source.right,
            out.destination.left, out.destination.right);
        alignAxis(clipped.top, clipped.bottom, widen, pictureHeight, destinationHeight, out.source.top,
            out.source.bottom, out.destination.top, out.destination.bottom);
        return out;
    }
    out.source = clipped;
    out.destination = FCRect(clampTo(roundScaled(clipped.left, pictureWidth, destinationWidth), 0, destinationWidth),
        clampTo(roundScaled(clipped.top, pictureHeight, destinationHeight), 0, destinationHeight),
        clampTo(roundScaled(clipped.right, pictureWidth, destinationWidth), 0, destinationWidth),
        clampTo(roundScaled(clipped.bottom, pictureHeight, destinationHeight), 0, destinationHeight));
    // Rounding can collapse a thin rectangle to zero width or height. Both rectangles are then
    // emptied together, so the caller never gets a source without a destination.
    if (out.destination.left >= out.destination.right || out.destination.top >= out.destination.bottom)
        out.source = out.destination = FCRect(0, 0, 0, 0);
    return out;
}

FCRect mapProportional(const FCRect& rect, int32_t sourceWidth, int32_t sourceHeight, const FCRect& into)
{
    if (sourceWidth < 1 || sourceHeight < 1)
        return FCRect(0, 0, 0, 0);
    const int64_t w = into.width(), h = into.height();
    auto down = [](int64_t v, int64_t size, int64_t source) {
        const int64_t p = v * size;
        // Left and top use a floor and right and bottom a ceiling, so the result covers every
        // destination pixel the source touches. For example, source edge 1 of width 2 mapped onto
        // width 3 gives 1 on the left but 2 on the right.
        return p >= 0 ? p / source : -((-p + source - 1) / source);
    };
    auto up = [](int64_t v, int64_t size, int64_t source) {
        const int64_t p = v * size;
        return p >= 0 ? (p + source - 1) / source : -(-p / source);
    };
    return FCRect(static_cast<int32_t>(into.left + down(rect.left, w, sourceWidth)),
        static_cast<int32_t>(into.top + down(rect.top, h, sourceHeight)),
        static_cast<int32_t>(into.left + up(rect.right, w, sourceWidth)),
        static_cast<int32_t>(into.top + up(rect.bottom, h, sourceHeight)));
}

bool windowSizePreset(uint32_t command, int32_t gameWidth, int32_t gameHeight, int32_t& width, int32_t& height)
{
    static const int32_t fixedSizes[][2] = { { 1920, 1200 }, { 1680, 1050 }, { 1440, 900 }, { 1366, 768 },
        { 1280, 800 }, { 1920, 1080 }, { 1280, 720 }, { 1440, 960 }, { 1024, 600 } };
    // Command 0 is the only one that reports no preset. Any other unknown command returns true
    // with the game size unchanged.
    if (command == 0)
        return false;
    width = gameWidth;
    height = gameHeight;
    if (command == 40010) {
        width *= 2;
        height *= 2;
    } else if (command == 40011) {
        // Halving and quartering truncate: a width of 801 becomes 400 and 200.
        width /= 2;
        height /= 2;
    } else if (command == 40012) {
        width /= 4;
        height /= 4;
    } else if (command >= 40013 && command <= 40021) {
        // The nine commands from 40013 to 40021 index the table in order. Their fixed sizes ignore
        // the game size.
        width = fixedSizes[command - 40013][0];
        height = fixedSizes[command - 40013][1];
    }
    return true;
}

FullScreenPlan planFullScreen(
    const FCDisplayMode& record, const FCRect& monitorRect, const FCRect& workArea, bool primary)
{
    FullScreenPlan plan { false, monitorRect.width(), monitorRect.height(), monitorRect };
    // Resizable records never change the resolution. On the primary monitor the window covers the
    // whole monitor, and elsewhere it covers the work area.
    if (record.flags & FCDisplayMode::kResizable) {
        if (!primary)
            plan.window = workArea;
        plan.width = plan.window.width();
        plan.height = plan.window.height();
        return plan;
    }
    // The resolution is left alone in mode 0, when the record has no usable size, or when the size
    // already equals the monitor's.
    if (record.resolutionMode() == 0 || record.fullWidth < 1 || record.fullHeight < 1
        || (record.fullWidth == monitorRect.width() && record.fullHeight == monitorRect.height()))
        return plan;
    plan.changeResolution = true;
    plan.width = record.fullWidth;
    plan.height = record.fullHeight;
    // The changed mode is placed at the monitor's top-left corner, with the record's size.
    plan.window = FCRect(
        monitorRect.left, monitorRect.top, monitorRect.left + record.fullWidth, monitorRect.top + record.fullHeight);
    return plan;
}

FCRect fullScreenPictureRect(
    const FCDisplayMode& record, const FCRect& screen, int32_t pictureWidth, int32_t pictureHeight, bool scaled)
{
    const int64_t sw = screen.width(), sh = screen.height();
    int64_t w = pictureWidth, h = pictureHeight;
    if (sw < 1 || sh < 1 || w < 1 || h < 1)
        return FCRect(0, 0, int32_t(sw > 0 ? sw : 0), int32_t(sh > 0 ? sh : 0));
    if (scaled) {
        // An explicit display size in the record takes precedence over the aspect and fill rules.
        if (record.displayWidth > 0 && record.displayHeight > 0) {
            w = record.displayWidth;
            h = record.displayHeight;
        } else if (record.flags & FCDisplayMode::kKeepAspect) {
            // Whichever side the screen is narrower in sets the scale.
            if (sw * h <= sh * w) {
                // For example, a 640x480 picture on a 1920x1080 screen compares 921600 with 691200
                // and takes the else branch. That gives 1440x1080, which is centered with a left
                // edge of 240.
                h = std::max<int64_t>(1, sw * h / w);
                w = sw;
            } else {
                w = std::max<int64_t>(1, sh * w / h);
                h = sh;
            }
        } else {
            w = sw;
            h = sh;
        }
    }
    // An unscaled picture larger than the screen is cut to the screen's size. Either way, the
    // result is centered using integer halves.
    w = std::min(w, sw);
    h = std::min(h, sh);
    const int32_t left = int32_t((sw - w) / 2), top = int32_t((sh - h) / 2);
    return FCRect(left, top, left + int32_t(w), top + int32_t(h));
}

FCDisplayMode chooseDisplayMode(const char* const layouts[10], int32_t defaultLayout)
{
    FCDisplayMode record {};
    // Only entries 1..9 of the layout array are consulted, and a parsed line is used only if its
    // flags carry the valid bit.
    if (defaultLayout >= 1 && defaultLayout <= 9 && layouts && layouts[defaultLayout]
        && parseDisplayModeLine(layouts[defaultLayout], record) && (record.flags & FCDisplayMode::kValid))
        return record;
    record = {};
    // A layout that is out of range, missing, unparsable or not valid falls back to a preset.
    // Codes 2 and 3 keep their own preset, and every other code gets preset 1.
    applyDisplayModePreset(record, defaultLayout >= 1 && defaultLayout <= 3 ? defaultLayout : 1);
    return record;
}
