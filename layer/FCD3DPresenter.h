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
    bool setUpEffect(
        FCWindowHandle window, int32_t monitor, int32_t resourceNumber, int32_t pictureWidth, int32_t pictureHeight);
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
    bool stretch(
        const FCVSurface24& source, const FCRect& sourceRect, FCVSurface24& destination, const FCRect& destinationRect);

    // Whether a device exists, and which path it was set up for.
    bool hasDevice() const;
    bool effectPath() const;

    // Device-creation policy (0 to 3; which device types and vertex
    // processing are tried) and the device type that was made (1 hardware,
    // 2 reference, 0 none).
    void setCreationPolicy(int32_t policy);
    int32_t deviceType() const;

    // Whether "D3DX9_40.DLL" can be loaded (looked up once per process);
    // without it the effect methods are unavailable.
    static bool effectLibraryAvailable();
    // The start-up probe: when the effect library is missing and noWarning
    // is 0, warns the player with the resource module's dialog (a message
    // box when it has none); the player may choose not to be warned again
    // (then noWarning becomes 1). Returns whether the library is there.
    static bool probeEffectLibrary(FCWindowHandle owner, int32_t& noWarning);

    // Tests: report shader model 2.0 whatever the device has; make every
    // device creation fail; treat the effect library as missing.
    static void forceShaderModel2(bool force);
    static void forceDeviceFailure(bool force);
    static void forceNoEffectLibrary(bool force);
    // Tests: the next `presents` presents find the device lost.
    static void forceLostDevice(int32_t presents);
    // Tests: the references held on the Direct3D object (1 when no device,
    // texture or effect of this presenter is alive), 0 without it.
    uint32_t direct3DReferences();
    // Tests: what the last present drew, read back from the back buffer
    // (before Present swapped it out); false without a device.
    bool readBack(FCVSurface24& shot);

    UxMonitorManager monitors;

    // The platform file's own state (public only so that its helpers can
    // name it).
    struct State;

private:
    State* state;
};
