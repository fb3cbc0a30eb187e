/*
 * Presents a 24-bit picture scaled over a window's client area with Direct3D 9, loading d3d9.dll
 * and D3DX9_40.DLL at run time. State holds the Direct3D object, made once by direct3DAvailable
 * and kept until destruction, plus everything made for a device. setUpTextureFilter or setUpEffect
 * releases the old device, then makes a device, a power-of-two texture and the quad for its path.
 * present uploads the dirty part, draws through fixed-function sampling or the compiled effect,
 * and presents. A failed set-up releases the device again, so hasDevice tells whether a path is
 * ready. stretch and readBack reuse that device for off-screen scaling and for reading the back
 * buffer.
 */
#include "layer/FCD3DPresenter.h"

#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/UxMessageBox.h"
#include "surface/FCVSurface24.h"
#include "window/FCDialog.h"

// Neither d3d9 nor d3dx9 is linked: the host must start on a system
// without them, so both are loaded here and their entry points looked up.

namespace {

// Test switches shared by every presenter in the process. They are atomics, so they may be set and
// read on different threads.
std::atomic<bool> forcedShaderModel2 { false };
std::atomic<bool> forcedDeviceFailure { false };
// Counts down once per present, and each count makes one present fail as a lost device would.
std::atomic<int32_t> forcedLostPresents { 0 };
std::atomic<bool> forcedNoEffectLibrary { false };

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);
using CreateEffectFunction = HRESULT(WINAPI*)(IDirect3DDevice9*, const void*, UINT, const D3DXMACRO*, ID3DXInclude*,
    DWORD, ID3DXEffectPool*, ID3DXEffect**, ID3DXBuffer**);

// Passed to Direct3DCreate9 as the SDK version it is asked for.
constexpr UINT kSdkVersion = 32;
// Columns and rows repeated past the picture's right and bottom edges in
// the texture, so that filters (the Lanczos-3 kernel reaches three texels)
// see the edge where a power-of-two texture has space beyond the picture.
constexpr int32_t kEdgeRepeat = 3;

// The picture's quad for the texture-filter path: pre-transformed corners.
struct FilterVertex {
    // The field order and types must match kFilterVertexFormat, because Direct3D reads these
    // vertices in that FVF's fixed order: XYZRHW, then the diffuse colour, then one coordinate
    // pair.
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kFilterVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The effect path's quad: picture coordinates, through the effect's
// matrices.
struct EffectVertex {
    // Twenty bytes per vertex, with the position at offset 0 and the coordinates at 12, as the
    // vertex declaration in setUpEffect states.
    float x, y, z;
    float u, v;
};

// The module that contains this code, found from a function's address without adding a reference,
// so it is never freed.
HMODULE hostModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&hostModule), &module);
    return module;
}

// The effect library, loaded once for the process and kept.
HMODULE effectLibrary()
{
    // Loaded on the first call, once, as a function-local static, and never freed. The test switch
    // hides the module without unloading it.
    static HMODULE module = LoadLibraryA("D3DX9_40.DLL");
    return forcedNoEffectLibrary ? nullptr : module;
}

// Releases a COM object and nulls the pointer, so a second call on the same pointer does nothing.
template <typename T> void release(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Returns the smallest power of two that is at least n, capped at 2^30. For example, 640 gives
// 1024, and 1 or less gives 1.
int32_t powerOfTwoAtLeast(int32_t n)
{
    int32_t size = 1;
    while (size < n && size < (1 << 30))
        size <<= 1;
    return size;
}

void identity(D3DMATRIX& m)
{
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
}

// The warning shown when the effect library is missing: a template of the
// language module with the text, a do-not-show-again box and OK.
constexpr uint16_t kEffectLibraryWarningDialog = 930;
constexpr int kWarningIcon = 933;
constexpr int kDoNotWarnAgainBox = 932;

// probeEffectLibrary reads a run result of -1 as the template being unavailable.
class EffectLibraryWarning : public FCDialog {
public:
    explicit EffectLibraryWarning(FCWindowHandle owner)
        : FCDialog(kEffectLibraryWarningDialog, owner)
    {
    }

    intptr_t onMessage(uint32_t message, FCWParam wParam, FCLParam lParam) override
    {
        HWND dialog = reinterpret_cast<HWND>(window);
        if (message == WM_INITDIALOG) {
            // Puts the system warning icon into the icon control when the dialog opens.
            SendDlgItemMessageW(
                dialog, kWarningIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
        } else if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED
            && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            // Read while the box still exists: the dialog ends right after.
            doNotWarnAgain = IsDlgButtonChecked(dialog, kDoNotWarnAgainBox) == BST_CHECKED;
        }
        return FCDialog::onMessage(message, wParam, lParam);
    }

    // Set from the check box when OK or Cancel is clicked; otherwise it stays false.
    bool doNotWarnAgain = false;
};

// The same warning as a Yes/No message box, for when there is no template.
int askWithMessageBox(FCWindowHandle owner)
{
    // "D3DX9_40.DLL が見つかりません。Direct3D のエフェクトによる拡大は使えません。"
    // "次回からこの警告を表示しないようにしますか？" (code page 932)
    static const char text[]
        = "\x44\x33\x44\x58\x39\x5F\x34\x30\x2E\x44\x4C\x4C\x20\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8"
          "\x82\xDC\x82\xB9\x82\xF1\x81\x42\x44\x69\x72\x65\x63\x74\x33\x44\x20\x82\xCC\x83\x47\x83\x74"
          "\x83\x46\x83\x4E\x83\x67\x82\xC9\x82\xE6\x82\xE9\x8A\x67\x91\xE5\x82\xCD\x8E\x67\x82\xA6\x82\xDC"
          "\x82\xB9\x82\xF1\x81\x42"
          "\n\n"
          "\x8E\x9F\x89\xF1\x82\xA9\x82\xE7\x82\xB1\x82\xCC\x8C\x78\x8D\x90\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
          "\x82\xC8\x82\xA2\x82\xE6\x82\xA4\x82\xC9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
    // probeEffectLibrary reads a Yes answer as the request not to be warned again.
    return UxMessageBox::show(owner, text, "Direct3D",
        UxMessageBox::kYesNo | UxMessageBox::kIconExclamation | UxMessageBox::kTaskModal
            | UxMessageBox::kSetForeground);
}

} // namespace

// Per-presenter Direct3D state. The Direct3D object and the d3d9 module outlive any device, and
// releaseDevice clears only what a device owns.
struct FCD3DPresenter::State {
    HMODULE d3d9Module = nullptr;
    bool d3d9Loaded = false; // loaded here (else found already loaded)
    // direct3DAvailable tries only once; after a failure it keeps returning false.
    bool triedDirect3D = false;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    // Policy 0 to 3, used as a bit index into the masks of createDevice's attempts.
    int32_t policy = 0;
    int32_t deviceType = 0;
    // The client size at the time the device was made; the filter quad and the effect's half-pixel
    // shift are built from it at set-up.
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    D3DPRESENT_PARAMETERS parameters {};
    DWORD minFilter = D3DTEXF_POINT;
    DWORD magFilter = D3DTEXF_POINT;
    IDirect3DTexture9* texture = nullptr;
    // Power-of-two sizes at least as large as the picture, which fills the texture's top-left
    // part.
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // Cleared whenever a texture is made, so the first upload copies the whole picture whatever
    // the dirty rectangle.
    bool textureFilled = false; // the texture holds the whole picture
    FilterVertex quad[4] {};
    // The effect path.
    bool effectPath = false;
    ID3DXEffect* effect = nullptr;
    // Effect handles looked up by name in setUpEffect; each one must be found for the effect path
    // to be set up.
    D3DXHANDLE technique = nullptr;
    D3DXHANDLE widthParameter = nullptr;
    D3DXHANDLE heightParameter = nullptr;
    D3DXHANDLE worldParameter = nullptr;
    D3DXHANDLE viewParameter = nullptr;
    D3DXHANDLE textureParameter = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EffectVertex effectQuad[4] {};
    D3DMATRIX world {};
    D3DMATRIX view {};

    // Releases in reverse order of creation, with the device last. The handles are reset because
    // they belonged to the released effect. The policy and filters stay.
    void releaseDevice()
    {
        release(declaration);
        release(effect);
        release(texture);
        release(device);
        technique = widthParameter = heightParameter = worldParameter = viewParameter = textureParameter = nullptr;
        deviceType = 0;
        effectPath = false;
        textureFilled = false;
    }
};

FCD3DPresenter::FCD3DPresenter()
    : state(new State)
{
}

FCD3DPresenter::~FCD3DPresenter()
{
    // Device objects go first, then the Direct3D object. d3d9 is freed only when this presenter
    // loaded it itself.
    state->releaseDevice();
    release(state->direct3D);
    if (state->d3d9Loaded)
        FreeLibrary(state->d3d9Module);
    delete state;
}

bool FCD3DPresenter::direct3DAvailable()
{
    State& s = *state;
    if (!s.triedDirect3D) {
        s.triedDirect3D = true;
        // A d3d9 already loaded is used without taking a reference. Only a module loaded here sets
        // d3d9Loaded and is freed by the destructor.
        s.d3d9Module = GetModuleHandleA("d3d9.dll");
        if (!s.d3d9Module) {
            s.d3d9Module = LoadLibraryA("d3d9.dll");
            s.d3d9Loaded = s.d3d9Module != nullptr;
        }
        if (s.d3d9Module) {
            auto create = reinterpret_cast<Direct3DCreate9Function>(
                reinterpret_cast<void*>(GetProcAddress(s.d3d9Module, "Direct3DCreate9")));
            if (create)
                s.direct3D = create(kSdkVersion);
        }
    }
    return s.direct3D != nullptr;
}

namespace {

// The adapter showing the monitor of that index; -1 when the index is
// outside the list or the monitor's rectangle is empty.
int32_t adapterFor(IDirect3D9* direct3D, const UxMonitorManager& monitors, int32_t monitor)
{
    const UxMonitorRecord* record = monitors.record(monitor);
    if (!record || record->monitorRect.right <= record->monitorRect.left
        || record->monitorRect.bottom <= record->monitorRect.top)
        return -1;
    const UINT adapters = direct3D->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapters; ++adapter) {
        // A record without a monitor handle matches no adapter and takes the fallback below.
        if (record->monitor && direct3D->GetAdapterMonitor(adapter) == static_cast<HMONITOR>(record->monitor))
            return static_cast<int32_t>(adapter);
    }
    // The single-monitor fallback names no monitor handle: the default one.
    return adapters > 0 ? 0 : -1;
}

} // namespace

bool FCD3DPresenter::shaderVersions(int32_t monitor, uint32_t& vertexShader, uint32_t& pixelShader)
{
    if (!direct3DAvailable())
        return false;
    // A negative monitor stands for the primary one.
    const int32_t adapter = adapterFor(state->direct3D, monitors, monitor < 0 ? monitors.primary : monitor);
    D3DCAPS9 caps {};
    // Reads the capabilities of the hardware device type, whatever device a policy would later
    // pick.
    if (adapter < 0 || FAILED(state->direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)))
        return false;
    vertexShader = caps.VertexShaderVersion;
    pixelShader = caps.PixelShaderVersion;
    // The test switch caps both versions at 2.0 and leaves lower ones as they are; for example,
    // 0xFFFF0300 becomes 0xFFFF0200.
    if (forcedShaderModel2) {
        vertexShader = std::min<uint32_t>(vertexShader, D3DVS_VERSION(2, 0));
        pixelShader = std::min<uint32_t>(pixelShader, D3DPS_VERSION(2, 0));
    }
    return true;
}

namespace {

// Device creation by policy: the hardware device with hardware vertex
// processing first, then (policies 0 and 1) with software vertex
// processing, then (policies 0 and 2) the reference device.
bool createDevice(FCD3DPresenter::State& s, UINT adapter, HWND window, DWORD behaviour)
{
    struct Attempt {
        D3DDEVTYPE type;
        DWORD processing;
        unsigned policies; // bit n: tried under policy n
    };
    // An attempt is tried when bit p of its mask is set, where p is the policy. 0xF allows all
    // four policies, 0x3 allows policies 0 and 1, and 0x5 allows policies 0 and 2. So policy 3
    // tries only the hardware device with hardware vertex processing, and policy 2 adds the
    // reference device.
    static const Attempt attempts[] = {
        { D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, 0xF },
        { D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0x3 },
        { D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING, 0x5 },
    };
    // Any earlier device is released first, so set-up always starts without one.
    release(s.device);
    s.deviceType = 0;
    if (forcedDeviceFailure)
        return false;
    for (const Attempt& attempt : attempts) {
        if (!(attempt.policies & (1u << (s.policy & 3))))
            continue;
        // CreateDevice may rewrite the parameters it was given.
        D3DPRESENT_PARAMETERS parameters = s.parameters;
        if (SUCCEEDED(s.direct3D->CreateDevice(
                adapter, attempt.type, window, behaviour | attempt.processing, &parameters, &s.device))) {
            // Only a successful attempt's parameters are stored back; a failed attempt leaves
            // s.parameters as prepared for the next one.
            s.parameters = parameters;
            s.deviceType = attempt.type == D3DDEVTYPE_HAL ? 1 : 2;
            return true;
        }
        // A failed call may leave the out pointer set, so it is cleared before release could ever
        // see it.
        s.device = nullptr;
    }
    return false;
}

// Windowed presentation over the window's client area. The back buffer is
// copied on Present (not discarded), so what was drawn can be read back.
bool prepareParameters(FCD3DPresenter::State& s, HWND window)
{
    RECT client {};
    // A destroyed window, or a client area of zero width or height (for example a minimised
    // window), fails the set-up.
    if (!IsWindow(window) || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return false;
    s.backBufferWidth = client.right;
    s.backBufferHeight = client.bottom;
    s.parameters = D3DPRESENT_PARAMETERS {};
    s.parameters.BackBufferWidth = client.right;
    s.parameters.BackBufferHeight = client.bottom;
    // D3DFMT_UNKNOWN takes the display's current format, which Direct3D 9 allows only in windowed
    // mode.
    s.parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    s.parameters.BackBufferCount = 1;
    s.parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    s.parameters.hDeviceWindow = window;
    s.parameters.Windowed = TRUE;
    s.parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return true;
}

bool createTexture(FCD3DPresenter::State& s, int32_t pictureWidth, int32_t pictureHeight)
{
    // Sizes above 2^30 are refused, so the power of two found is never smaller than the picture.
    if (pictureWidth <= 0 || pictureHeight <= 0 || pictureWidth > (1 << 30) || pictureHeight > (1 << 30))
        return false;
    s.pictureWidth = pictureWidth;
    s.pictureHeight = pictureHeight;
    // For example, a 320x200 picture gets a 512x256 texture.
    s.textureWidth = powerOfTwoAtLeast(pictureWidth);
    s.textureHeight = powerOfTwoAtLeast(pictureHeight);
    s.textureFilled = false;
    // A single level in D3DPOOL_MANAGED, whose content Direct3D keeps a copy of itself. X8R8G8B8
    // matches the picture's 4 bytes per pixel.
    return SUCCEEDED(s.device->CreateTexture(
        s.textureWidth, s.textureHeight, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &s.texture, nullptr));
}

} // namespace

bool FCD3DPresenter::setUpTextureFilter(
    FCWindowHandle window, int32_t monitor, int32_t pictureWidth, int32_t pictureHeight)
{
    State& s = *state;
    // Whatever device was there is released first, whichever path made it.
    s.releaseDevice();
    if (!direct3DAvailable())
        return false;
    const int32_t adapter = adapterFor(s.direct3D, monitors, monitor);
    // Uses the stored policy, which a previous setUpEffect leaves at 3.
    if (adapter < 0 || !prepareParameters(s, window)
        || !createDevice(s, static_cast<UINT>(adapter), window, D3DCREATE_MULTITHREADED)
        || !createTexture(s, pictureWidth, pictureHeight)) {
        s.releaseDevice();
        return false;
    }
    // Corners half a pixel up and left: Direct3D 9 puts pixel centres on
    // integer coordinates.
    const float right = static_cast<float>(s.backBufferWidth) - 0.5f;
    const float bottom = static_cast<float>(s.backBufferHeight) - 0.5f;
    // The texture coordinates stop at the picture's edge, so the spare texels beyond it are
    // reached only by the filter kernel.
    const float u = static_cast<float>(pictureWidth) / static_cast<float>(s.textureWidth);
    const float v = static_cast<float>(pictureHeight) / static_cast<float>(s.textureHeight);
    // Triangle-strip order: top left, top right, bottom left, bottom right. The stage takes its
    // colour from the texture alone, so the white diffuse has no effect.
    s.quad[0] = { -0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f };
    s.quad[1] = { right, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, u, 0.0f };
    s.quad[2] = { -0.5f, bottom, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, v };
    s.quad[3] = { right, bottom, 0.0f, 1.0f, 0xFFFFFFFF, u, v };
    return true;
}

namespace {

// The compiled effect of that resource number in the host's own data
// resources; compiler messages go to the debugger output only.
ID3DXEffect* loadEffect(IDirect3DDevice9* device, int32_t resourceNumber)
{
    // Null when the library is missing or hidden by the test switch.
    HMODULE library = effectLibrary();
    if (!library)
        return nullptr;
    auto create
        = reinterpret_cast<CreateEffectFunction>(reinterpret_cast<void*>(GetProcAddress(library, "D3DXCreateEffect")));
    HMODULE module = hostModule();
    // Type 10 is RT_RCDATA. Each step is skipped after a failure, which leaves data null and
    // returns null below.
    HRSRC found = create ? FindResourceW(module, MAKEINTRESOURCEW(resourceNumber), MAKEINTRESOURCEW(10)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!data || size == 0)
        return nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = create(device, data, size, nullptr, nullptr, 0, nullptr, &effect, &errors);
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        // Printed only when the buffer ends in a terminating zero, so the debugger output never
        // reads past it.
        if (text && errors->GetBufferSize() > 0 && text[errors->GetBufferSize() - 1] == '\0')
            OutputDebugStringA(text);
        errors->Release();
    }
    // On failure, any effect that was returned anyway is released.
    if (FAILED(result)) {
        release(effect);
        return nullptr;
    }
    return effect;
}

} // namespace

bool FCD3DPresenter::setUpEffect(
    FCWindowHandle window, int32_t monitor, int32_t resourceNumber, int32_t pictureWidth, int32_t pictureHeight)
{
    State& s = *state;
    s.releaseDevice();
    // The device was already released, so without the library nothing remains.
    if (!direct3DAvailable() || !effectLibrary())
        return false;
    const int32_t adapter = adapterFor(s.direct3D, monitors, monitor);
    // The effect path asks for the hardware device alone.
    s.policy = 3;
    bool made = adapter >= 0 && prepareParameters(s, window)
        && createDevice(s, static_cast<UINT>(adapter), window, D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE)
        && createTexture(s, pictureWidth, pictureHeight);
    if (made)
        s.effect = loadEffect(s.device, resourceNumber);
    if (s.effect) {
        // The effect must provide the technique "Tech" and all five parameters; any missing handle
        // fails the set-up.
        s.technique = s.effect->GetTechniqueByName("Tech");
        s.widthParameter = s.effect->GetParameterByName(nullptr, "g_wTex");
        s.heightParameter = s.effect->GetParameterByName(nullptr, "g_hTex");
        s.worldParameter = s.effect->GetParameterByName(nullptr, "g_matWorld");
        s.viewParameter = s.effect->GetParameterByName(nullptr, "g_matView");
        s.textureParameter = s.effect->GetParameterByName(nullptr, "g_texture");
        static const D3DVERTEXELEMENT9 elements[] = {
            { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
            { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
            D3DDECL_END(),
        };
        made = s.technique && s.widthParameter && s.heightParameter && s.worldParameter && s.viewParameter
            && s.textureParameter && SUCCEEDED(s.device->CreateVertexDeclaration(elements, &s.declaration));
    } else {
        made = false;
    }
    if (!made) {
        s.releaseDevice();
        return false;
    }
    s.effectPath = true;
    const float w = static_cast<float>(pictureWidth);
    const float h = static_cast<float>(pictureHeight);
    const float u = w / static_cast<float>(s.textureWidth);
    const float v = h / static_cast<float>(s.textureHeight);
    // Vertices are in picture pixels, and the view matrix maps them to clip space. For a 320x200
    // picture, (0,0) maps to (-1,1) and (320,200) to (1,-1).
    s.effectQuad[0] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    s.effectQuad[1] = { w, 0.0f, 0.0f, u, 0.0f };
    s.effectQuad[2] = { 0.0f, h, 0.0f, 0.0f, v };
    s.effectQuad[3] = { w, h, 0.0f, u, v };
    // World: half a back-buffer pixel up and left (pixel centres lie on
    // integer coordinates); view: picture coordinates to clip space.
    identity(s.world);
    // The shift is in picture units. Because the picture spans the whole back buffer, half a
    // back-buffer pixel is 0.5 * w / backBufferWidth picture pixels; for example, 320 wide on 800
    // gives -0.2.
    s.world._41 = -0.5f * w / static_cast<float>(s.backBufferWidth);
    s.world._42 = -0.5f * h / static_cast<float>(s.backBufferHeight);
    identity(s.view);
    s.view._11 = 2.0f / w;
    s.view._22 = -2.0f / h;
    s.view._41 = -1.0f;
    s.view._42 = 1.0f;
    return true;
}

void FCD3DPresenter::setFilters(uint32_t minification, uint32_t magnification)
{
    // drawTextureFilter reads these on every present, so they apply from the next present without
    // a new set-up. The effect path does not use them.
    state->minFilter = minification;
    state->magFilter = magnification;
}

void FCD3DPresenter::releaseDevice()
{
    state->releaseDevice();
}

namespace {

// Copies the dirty part of the picture (all of it until the texture holds
// the whole) into the texture, top row first, repeating the last column
// and row into the texture's spare space.
bool upload(FCD3DPresenter::State& s, const FCVSurface24& picture, const FCRect& dirty)
{
    // A picture whose size differs from the set-up's is refused, which fails the present.
    if (picture.width() != s.pictureWidth || picture.height() != s.pictureHeight || !picture.topRow())
        return false;
    // dirty is clipped to the picture. Until the texture has been filled once, the whole picture
    // is uploaded instead.
    FCRect area(std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, s.pictureWidth),
        std::min(dirty.bottom, s.pictureHeight));
    if (!s.textureFilled)
        area = FCRect(0, 0, s.pictureWidth, s.pictureHeight);
    // An empty area uploads nothing but still counts as success, so the unchanged texture is
    // presented again.
    if (area.right <= area.left || area.bottom <= area.top)
        return true;
    // Edge texels are repeated only when the upload reaches the right or bottom edge, at most
    // kEdgeRepeat and at most the spare space. For example, a 320-wide picture in a 512 texture
    // repeats 3 columns; a 512-wide picture repeats none.
    const int32_t spareRight
        = area.right == s.pictureWidth ? std::min(kEdgeRepeat, s.textureWidth - s.pictureWidth) : 0;
    const int32_t spareBottom
        = area.bottom == s.pictureHeight ? std::min(kEdgeRepeat, s.textureHeight - s.pictureHeight) : 0;
    // The lock covers the repeated edge as well.
    RECT locked { area.left, area.top, area.right + spareRight, area.bottom + spareBottom };
    D3DLOCKED_RECT target {};
    if (FAILED(s.texture->LockRect(0, &target, &locked, 0)))
        return false;
    const uint8_t* top = picture.topRow();
    const ptrdiff_t stride = picture.stride();
    const size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
    auto* base = static_cast<uint8_t*>(target.pBits);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = base + static_cast<ptrdiff_t>(y - area.top) * target.Pitch;
        // Row y of the picture lies y strides below topRow in memory; both sides use 4 bytes per
        // pixel.
        std::memcpy(row, top - static_cast<ptrdiff_t>(y) * stride + area.left * 4, rowBytes);
        for (int32_t x = 0; x < spareRight; ++x)
            std::memcpy(row + rowBytes + x * 4, row + rowBytes - 4, 4);
    }
    // The spare rows copy the last uploaded row together with its spare columns, which also fills
    // the corner.
    const uint8_t* lastRow = base + static_cast<ptrdiff_t>(area.bottom - 1 - area.top) * target.Pitch;
    for (int32_t y = 0; y < spareBottom; ++y)
        std::memcpy(base + static_cast<ptrdiff_t>(area.bottom + y - area.top) * target.Pitch, lastRow,
            rowBytes + static_cast<size_t>(spareRight) * 4);
    s.texture->UnlockRect(0);
    s.textureFilled = true;
    return true;
}

// Sets every state it relies on at each draw. Colour comes from the texture only. Addressing is
// clamped, so the filter reads the repeated edge instead of wrapping. There is no mip filtering,
// since the texture has a single level.
bool drawTextureFilter(FCD3DPresenter::State& s)
{
    IDirect3DDevice9* d = s.device;
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, s.texture);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, s.minFilter);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, s.magFilter);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetFVF(kFilterVertexFormat);
    return SUCCEEDED(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, s.quad, sizeof(FilterVertex)));
}

bool drawEffect(FCD3DPresenter::State& s)
{
    ID3DXEffect* e = s.effect;
    // g_wTex and g_hTex receive the texture size, not the picture size. Any failed set call fails
    // the draw before anything is drawn.
    if (FAILED(e->SetTechnique(s.technique)) || FAILED(e->SetFloat(s.widthParameter, float(s.textureWidth)))
        || FAILED(e->SetFloat(s.heightParameter, float(s.textureHeight)))
        || FAILED(e->SetMatrix(s.worldParameter, reinterpret_cast<const D3DXMATRIX*>(&s.world)))
        || FAILED(e->SetMatrix(s.viewParameter, reinterpret_cast<const D3DXMATRIX*>(&s.view)))
        || FAILED(e->SetTexture(s.textureParameter, s.texture)))
        return false;
    s.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    s.device->SetVertexDeclaration(s.declaration);
    UINT passes = 0;
    if (FAILED(e->Begin(&passes, D3DXFX_DONOTSAVESTATE)))
        return false;
    bool drawn = true;
    // Stops at the first failed pass, but still ends the pass that was begun and then the effect.
    for (UINT pass = 0; pass < passes && drawn; ++pass) {
        drawn = SUCCEEDED(e->BeginPass(pass))
            && SUCCEEDED(s.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, s.effectQuad, sizeof(EffectVertex)));
        e->EndPass();
    }
    e->End();
    return drawn;
}

} // namespace

bool FCD3DPresenter::present(const FCVSurface24& picture, const FCRect& dirty)
{
    State& s = *state;
    // With no device or texture, nothing was set up or the set-up failed.
    if (!s.device || !s.texture)
        return false;
    // A lost device (another program took the screen, the display mode
    // changed) fails the present; the viewport then degrades.
    if (forcedLostPresents.load() > 0) {
        --forcedLostPresents;
        return false;
    }
    // TestCooperativeLevel fails on a lost device before anything is uploaded; no reset is
    // attempted here.
    if (FAILED(s.device->TestCooperativeLevel()) || !upload(s, picture, dirty))
        return false;
    if (FAILED(s.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0))
        || FAILED(s.device->BeginScene()))
        return false;
    const bool drawn = s.effectPath ? drawEffect(s) : drawTextureFilter(s);
    // EndScene is called even after a failed draw, so the scene is always closed.
    s.device->EndScene();
    return drawn && SUCCEEDED(s.device->Present(nullptr, nullptr, nullptr, nullptr));
}

bool FCD3DPresenter::stretch(
    const FCVSurface24& source, const FCRect& sourceRect, FCVSurface24& destination, const FCRect& destinationRect)
{
    // Scales in three surfaces. The source rows are written into a default-pool plain surface,
    // StretchRect filters it linearly into a render target of the destination size, and
    // GetRenderTargetData copies that into a system-memory surface whose rows are read into
    // destination. With no device, or an empty or out-of-bounds rectangle, it returns false and
    // leaves destination untouched.
    State& s = *state;
    const int32_t sw = sourceRect.right - sourceRect.left;
    const int32_t sh = sourceRect.bottom - sourceRect.top;
    const int32_t dw = destinationRect.right - destinationRect.left;
    const int32_t dh = destinationRect.bottom - destinationRect.top;
    if (!s.device || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !source.topRow() || !destination.topRow()
        || sourceRect.left < 0 || sourceRect.top < 0 || sourceRect.right > source.width()
        || sourceRect.bottom > source.height() || destinationRect.left < 0 || destinationRect.top < 0
        || destinationRect.right > destination.width() || destinationRect.bottom > destination.height())
        return false;
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    IDirect3DSurface9* readable = nullptr;
    bool done
        = SUCCEEDED(s.device->CreateOffscreenPlainSurface(sw, sh, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &from, nullptr))
        && SUCCEEDED(s.device->CreateRenderTarget(dw, dh, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &to, nullptr))
        && SUCCEEDED(
            s.device->CreateOffscreenPlainSurface(dw, dh, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readable, nullptr));
    D3DLOCKED_RECT locked {};
    // A failed lock sets done to false, which skips every later step; the surfaces made so far are
    // still released below.
    if (done && (done = SUCCEEDED(from->LockRect(&locked, nullptr, 0)))) {
        for (int32_t y = 0; y < sh; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                source.pixelAt(sourceRect.left, sourceRect.top + y), static_cast<size_t>(sw) * 4);
        from->UnlockRect();
    }
    done = done && SUCCEEDED(s.device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_LINEAR))
        && SUCCEEDED(s.device->GetRenderTargetData(to, readable));
    if (done && (done = SUCCEEDED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY)))) {
        for (int32_t y = 0; y < dh; ++y)
            std::memcpy(destination.pixelAt(destinationRect.left, destinationRect.top + y),
                static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                static_cast<size_t>(dw) * 4);
        readable->UnlockRect();
    }
    // Released in every case; release skips the ones never made.
    release(readable);
    release(to);
    release(from);
    return done;
}

bool FCD3DPresenter::hasDevice() const
{
    return state->device != nullptr;
}

bool FCD3DPresenter::effectPath() const
{
    return state->device && state->effectPath;
}

void FCD3DPresenter::setCreationPolicy(int32_t policy)
{
    // Only the low two bits are kept, so 5 becomes 1. A later setUpEffect overwrites the policy
    // with 3.
    state->policy = policy & 3;
}

int32_t FCD3DPresenter::deviceType() const
{
    return state->deviceType;
}

bool FCD3DPresenter::effectLibraryAvailable()
{
    return effectLibrary() != nullptr;
}

bool FCD3DPresenter::probeEffectLibrary(FCWindowHandle owner, int32_t& noWarning)
{
    if (effectLibraryAvailable())
        return true;
    if (noWarning == 0) {
        EffectLibraryWarning warning(owner);
        const intptr_t answer = warning.run();
        if (answer == -1) {
            // No template (no language module): the player is still warned.
            if (askWithMessageBox(owner) == UxMessageBox::kIdYes)
                noWarning = 1;
        } else if (warning.doNotWarnAgain) {
            noWarning = 1;
        }
    }
    // Returns false whenever the library is missing, whether or not the player was warned.
    return false;
}

void FCD3DPresenter::forceShaderModel2(bool force)
{
    forcedShaderModel2 = force;
}

void FCD3DPresenter::forceDeviceFailure(bool force)
{
    forcedDeviceFailure = force;
}

void FCD3DPresenter::forceLostDevice(int32_t presents)
{
    // Zero or a negative count makes no present fail, since present checks for a count above zero.
    forcedLostPresents = presents;
}

void FCD3DPresenter::forceNoEffectLibrary(bool force)
{
    forcedNoEffectLibrary = force;
}

uint32_t FCD3DPresenter::direct3DReferences()
{
    if (!direct3DAvailable())
        return 0;
    state->direct3D->AddRef();
    // Release returns the new count, so AddRef followed by Release reports the count as it was
    // before.
    return state->direct3D->Release();
}

bool FCD3DPresenter::readBack(FCVSurface24& shot)
{
    State& s = *state;
    // shot must have the back buffer's size. The back buffer is copied to a system-memory surface,
    // then row by row into shot.
    if (!s.device || shot.width() != s.backBufferWidth || shot.height() != s.backBufferHeight || !shot.topRow())
        return false;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* readable = nullptr;
    D3DLOCKED_RECT locked {};
    bool done = SUCCEEDED(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))
        && SUCCEEDED(s.device->CreateOffscreenPlainSurface(
            s.backBufferWidth, s.backBufferHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readable, nullptr))
        && SUCCEEDED(s.device->GetRenderTargetData(back, readable))
        && SUCCEEDED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (done) {
        for (int32_t y = 0; y < s.backBufferHeight; ++y)
            std::memcpy(shot.pixelAt(0, y), static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch,
                static_cast<size_t>(s.backBufferWidth) * 4);
        readable->UnlockRect();
    }
    release(readable);
    // GetBackBuffer added a reference to back, which is released here.
    release(back);
    return done;
}
