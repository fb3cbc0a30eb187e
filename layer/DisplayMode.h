#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/FCString.h"
#include "foundation/LumivexApi.h"

// A window or full-screen configuration of the game's picture: nine words,
// in this order.
struct FCDisplayMode {
    enum Flag : uint32_t {
        kResizable = 0x1, // in full screen: made by maximising a window
        kKeepAspect = 0x2,
        kExactEdges = 0x4, // becomes bit 0 of the viewport's resize flags
        kAspectAdjusted = 0x8,
        kValid = 0x80,
        kResolutionMode1 = 0x100,
        kResolutionMode2 = 0x200,
        kResolutionMode0 = 0x400,
        kResolutionMode3 = 0x800,
        kQuality = 0x10000,
        kBalance = 0x20000,
        kSpeed = 0x40000,
        kDirect3D = 0x80000,
        kScaleInWindow = 0x1000000,
        kScaleInFullScreen = 0x2000000,
    };

    int32_t identifier;
    int32_t fullWidth;
    int32_t fullHeight;
    int32_t displayWidth;
    int32_t displayHeight;
    uint32_t flags;
    // Bits 0-3 texture filter index, bits 8-15 shader method.
    uint32_t direct3DOptions;
    int32_t further;
    void* owner;

    int32_t textureFilter() const { return static_cast<int32_t>(direct3DOptions & 0xF); }
    int32_t shaderMethod() const { return static_cast<int32_t>((direct3DOptions >> 8) & 0xFF); }
    // 0 to 3; 1 when no mode bit is set.
    int32_t resolutionMode() const;
};

// The viewport's resize methods.
enum ResizeMethod : uint32_t {
    kResizeNone = 0,
    kResizeSpeed = 0x10,
    kResizeBalance = 0x11,
    kResizeQuality = 0x12,
    kResizeTextureFilter = 0x20, // plus the filter index
    kResizeEffect = 0x40, // plus the shader method
};

// Clears the record, then applies the preset of that code (-1, 1, 2, 3, or a
// custom code with bit 0x8000). Other codes leave the record cleared.
LUMIVEX_API void applyDisplayModePreset(FCDisplayMode& record, int32_t code);

// One ini line: flags, identifier, full-screen width and height, Direct3D
// options, display width and height, the further word (decimal, "0x" or
// "0b"). Missing fields are 0; the further word is 0 when the flags are
// below 1. False (record untouched) when the line has no number at all.
LUMIVEX_API bool parseDisplayModeLine(const char* line, FCDisplayMode& record);

// The resize method a record asks for in a window or in full screen.
LUMIVEX_API uint32_t resizeMethodFor(const FCDisplayMode& record, bool fullScreen);

// The Direct3D filter (D3DTEXTUREFILTERTYPE) of a texture filter index:
// point, linear, anisotropic, pyramidal quad, Gaussian quad; point for any
// other index.
LUMIVEX_API uint32_t direct3DFilter(int32_t filterIndex);

// The text that explains a record to the player: Japanese (code page 932)
// unless english.
LUMIVEX_API FCString displayModeText(const FCDisplayMode& record, int32_t viewWidth, int32_t monitorWidth,
    int32_t monitorHeight, bool english, bool reductionBanned);

// A dirty rectangle of the picture and where it goes in the presentation.
struct MappedRect {
    FCRect source;
    FCRect destination;
};
// With exactEdges clear: widened by `widen` on every side, clipped to the
// picture, its edges moved outwards to the nearest source coordinates whose
// destination coordinates are whole, then scaled. With exactEdges set: each
// edge scaled and rounded to the nearest (remainders above half round up),
// clipped to the destination. Empty when the rectangle misses the picture or
// a size is below 1.
LUMIVEX_API MappedRect mapDirtyRect(const FCRect& dirty, int32_t pictureWidth, int32_t pictureHeight,
    int32_t destinationWidth, int32_t destinationHeight, int32_t widen, bool exactEdges);

// A rectangle of a w x h source mapped proportionally into a destination
// rectangle, the far edges rounded up.
LUMIVEX_API FCRect mapProportional(const FCRect& rect, int32_t sourceWidth, int32_t sourceHeight, const FCRect& into);

// The client size a window-size command asks for (40010 twice the game
// size, 40011 half, 40012 a quarter, 40013 to 40021 fixed sizes, any other
// non-zero command the game size). False for 0, which re-applies the current
// size instead.
LUMIVEX_API bool windowSizePreset(
    uint32_t command, int32_t gameWidth, int32_t gameHeight, int32_t& width, int32_t& height);

// How full screen is made for a record on a monitor: whether the monitor's
// resolution changes (to width x height) and where the screen window goes.
// The maximised-window form (record flag bit 0) and mode 0 keep the
// resolution; the maximised form keeps off the taskbar except on the primary
// monitor. Modes 1 to 3 change it unless the record's full-screen size is
// empty or already the monitor's.
struct FullScreenPlan {
    bool changeResolution;
    int32_t width;
    int32_t height;
    FCRect window;
};
LUMIVEX_API FullScreenPlan planFullScreen(
    const FCDisplayMode& record, const FCRect& monitorRect, const FCRect& workArea, bool primary);

// Where the game's picture goes in a full screen of `screen`'s size (a
// rectangle relative to the screen's top left): unscaled, at its own size,
// centred; scaled, at the record's display size when it has one, else
// keeping the picture's aspect ratio when the record asks for it (as large
// as fits, centred), else over the whole screen.
LUMIVEX_API FCRect fullScreenPictureRect(
    const FCDisplayMode& record, const FCRect& screen, int32_t pictureWidth, int32_t pictureHeight, bool scaled);

// The display mode the game starts with: the saved layout "defaultLayout"
// (1 to 9) when its line is a valid record, else the preset of that number
// (1 to 3; any other number takes preset 1).
LUMIVEX_API FCDisplayMode chooseDisplayMode(const char* const layouts[10], int32_t defaultLayout);
