#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/LumivexApi.h"
#include "window/UxMonitorManager.h"

class FCVSurface24;

// Shows a layer viewport's picture scaled through Direct3D 9: by texture
// filtering, or by one of the compiled pixel-shader effects the executable
// carries. One per layer viewport; the viewport decides which path is used
// and falls back (effect -> texture filter -> unscaled) when a set-up or a
// present fails.
class LUMIVEX_API FCD3DPresenter {
public:
    FCD3DPresenter();
    ~FCD3DPresenter();
    FCD3DPresenter(const FCD3DPresenter&) = delete;
    FCD3DPresenter& operator=(const FCD3DPresenter&) = delete;

    // d3d9 looked up when loaded, else loaded, and the Direct3D 9 object made
    // once; whether it exists.
    bool direct3DAvailable();
    // The vertex and pixel shader versions (as the device capabilities give
    // them, e.g. 0xFFFE0300 and 0xFFFF0300) of the hardware device of the
    // adapter showing that monitor; false without Direct3D.
    bool shaderVersions(int32_t monitor, uint32_t& vertexShader, uint32_t& pixelShader);

    // The effect path: a device for the window's client size and the
    // compiled effect of that resource number (2000, 2001 or 2002) for the
    // picture size. False on any failure, with everything released.
    bool setUpEffect(FCWindowHandle window, int32_t monitor, int32_t resourceNumber, int32_t pictureWidth,
        int32_t pictureHeight);
    // The texture-filter path: device and texture for the picture size. False
    // on any failure, with everything released.
    bool setUpTextureFilter(FCWindowHandle window, int32_t monitor, int32_t pictureWidth, int32_t pictureHeight);
    // Minification and magnification filters (D3DTEXTUREFILTERTYPE values).
    void setFilters(uint32_t minification, uint32_t magnification);
    // Releases the device and what was made for it; the Direct3D object
    // stays.
    void releaseDevice();
    // Copies the picture (its dirty part when the texture holds the rest)
    // and presents it over the whole client area of the window set up for.
    // False when the device is lost or failed.
    bool present(const FCVSurface24& picture, const FCRect& dirty);
    // Scales sourceRect of source into destinationRect of destination on the
    // device (the layer viewport's magnified copy); false when it cannot.
    bool stretch(const FCVSurface24& source, const FCRect& sourceRect, FCVSurface24& destination,
        const FCRect& destinationRect);

    // Whether a device exists, and which path it was set up for.
    bool hasDevice() const;
    bool effectPath() const;

    UxMonitorManager monitors;

private:
    struct State;
    State* state;
};
