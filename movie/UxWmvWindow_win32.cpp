/*
 * Plays a movie file in a child window through a DirectShow filter graph. play closes any earlier
 * graph, and openAndRun builds, connects and runs a new one, or fails with the reason left in
 * error, after which play closes it. closeGraph stops the graph, detaches it from the window and
 * releases every interface. The graph signals this window with kMessageGraphNotify. onAppMessage
 * drains those events and, on completion or abort, tells the parent once. A left click after the
 * skip delay tells the parent the same way, with notified keeping it to one notification per play.
 * COM is initialised in the constructor, and only a successful initialisation is undone in the
 * destructor.
 */
#include "movie/UxWmvWindow.h"

#include <windows.h>

#include <dshow.h>

#include <cstdarg>
#include <cstdio>

#include "movie/MovieVolume.h"

namespace {

// A failure line for the debugger output; the texts are UTF-8 here and
// reach the system as UTF-16.
void debugLine(const char* format, ...)
{
    // Text longer than the buffer is cut by vsnprintf; if the UTF-16 conversion fails, nothing is
    // written.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    wchar_t wide[1024];
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 1024) > 0)
        OutputDebugStringW(wide);
}

// Ties a RenderFile result to the debugger text and to the error play reports.
struct RenderFailure {
    HRESULT result;
    const char* text;
    int32_t error;
};

// A result not listed here keeps the general text and kErrorOther.
constexpr RenderFailure kRenderFailures[] = {
    { static_cast<HRESULT>(0x80004003), "NULL ポインタ引数", UxWmvWindow::kErrorOther },
    { static_cast<HRESULT>(0x80004004), "操作が中止された", UxWmvWindow::kErrorOther },
    { static_cast<HRESULT>(0x80040216), "オブジェクトまたは名前が見つからなかった", UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x80040217), "接続を確立する中間フィルタの組み合わせが見つからなかった",
        UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x80040218), "ストリームをレンダリングするフィルタの組み合わせが見つからなかった",
        UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x8004022F), "ファイル フォーマットが無効", UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x80040240), "このファイルのメディアタイプが認識されない", UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x80040241), "このファイルのソースフィルタをロードできない",
        UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x8004025F), "フィルタグラフに存在しないオブジェクトに要求された関数を実行できない",
        UxWmvWindow::kErrorOther },
    { static_cast<HRESULT>(0x80040265), "未対応のフォーマットのため再生できません", UxWmvWindow::kErrorCannotRender },
    { static_cast<HRESULT>(0x8007000E), "メモリ不足", UxWmvWindow::kErrorOutOfMemory },
    { static_cast<HRESULT>(0x80070057), "引数が無効", UxWmvWindow::kErrorOther },
};

// Nulls the pointer after releasing it, so a second call, such as a second closeGraph, releases
// nothing.
template <typename T> void release(T*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

} // namespace

// notified starts at 1, so neither graph events nor clicks notify the parent before a play has
// succeeded.
UxWmvWindow::UxWmvWindow(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height,
    int32_t clipWidth, int32_t clipHeight)
    : FCChildWindow(parentWindow, x, y, width, height)
    , state(kClosed)
    , m_volume(0)
    , audioOnly(0)
    , comReady(0)
    , graphRunning(0)
    , m_clipWidth(clipWidth)
    , m_clipHeight(clipHeight)
    , error(kErrorNone)
    , graph(nullptr)
    , control(nullptr)
    , events(nullptr)
    , videoWindow(nullptr)
    , basicVideo(nullptr)
    , basicAudio(nullptr)
    , skipDelayMs(0)
    , startTime(0)
    , notified(1)
{
    comReady = SUCCEEDED(CoInitialize(nullptr)) ? 1 : 0;
}

UxWmvWindow::~UxWmvWindow()
{
    // The interfaces go before CoUninitialize, while COM is still initialised on this thread.
    if (state != kClosed)
        closeGraph();
    if (comReady)
        CoUninitialize();
}

int32_t UxWmvWindow::kind() const
{
    return kKind;
}

const char* UxWmvWindow::className()
{
    return "UxWmvWindow";
}

uint32_t UxWmvWindow::style()
{
    return WS_CHILD | WS_CLIPCHILDREN;
}

void UxWmvWindow::setSkipDelay(uint32_t milliseconds)
{
    skipDelayMs = milliseconds;
}

int32_t UxWmvWindow::play(const char* fileName, int32_t, int32_t volume)
{
    // Set first so that the early return without COM reports kErrorNoCom; the second parameter is
    // not used.
    error = kErrorNoCom;
    if (!comReady)
        return error;
    if (state != kClosed)
        closeGraph();
    m_volume = movieVolumeToDirectShow(volume);
    if (!openAndRun(fileName ? fileName : "")) {
        closeGraph();
        return error;
    }
    // Only a successful start arms the single end or skip notification to the parent.
    notified = 0;
    return error;
}

void UxWmvWindow::stop()
{
    closeGraph();
}

namespace {

// Whether the filter's input pin is connected to anything.
bool rendererConnected(IBaseFilter* filter)
{
    // True as soon as any of the filter's pins reports a connection; each enumerated pin and the
    // enumerator are released.
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return false;
    bool connected = false;
    IPin* pin = nullptr;
    while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
        IPin* other = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&other)) && other) {
            connected = true;
            other->Release();
        }
        pin->Release();
    }
    pins->Release();
    return connected;
}

} // namespace

bool UxWmvWindow::openAndRun(const char* fileName)
{
    wchar_t wideName[520];
    // The name is read in the system's ANSI code page; if it cannot be converted into 520 wide
    // characters, an empty name goes on to RenderFile.
    if (!MultiByteToWideChar(CP_ACP, 0, fileName, -1, wideName, 520))
        wideName[0] = 0;

    HRESULT hr = CoCreateInstance(
        CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    if (FAILED(hr)) {
        graph = nullptr;
        // state is still kClosed here, so the closeGraph after this failure has nothing to
        // release.
        error = kErrorNoGraph;
        debugLine("FAILED(hr=0x%x) in CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, "
                  "IID_IGraphBuilder, (void **)&pGB)\n",
            static_cast<unsigned>(hr));
        return false;
    }
    // The graph exists from here: a failure must release it.
    state = kStopped;

    // The plain video renderer, which draws with GDI into its window, goes
    // in first so that the graph takes it over a renderer that needs
    // Direct3D surfaces: where a display cannot make those, such a renderer
    // shows nothing at all.
    IBaseFilter* renderer = nullptr;
    // If the renderer cannot be made or added, it is dropped and RenderFile picks renderers on its
    // own.
    if (FAILED(CoCreateInstance(
            CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&renderer)))
        || FAILED(graph->AddFilter(renderer, L"Video Renderer")))
        release(renderer);

    hr = graph->RenderFile(wideName, nullptr);
    // A file without video leaves it unconnected: it must not make the
    // graph look as if it had a picture.
    if (renderer && !rendererConnected(renderer))
        graph->RemoveFilter(renderer);
    // Only this function's reference goes; a renderer still in the graph is held by the graph.
    release(renderer);
    if (FAILED(hr)) {
        const char* text = "原因不明なエラーが発生しました。";
        error = kErrorOther;
        for (const RenderFailure& failure : kRenderFailures) {
            if (failure.result == hr) {
                text = failure.text;
                error = failure.error;
                break;
            }
        }
        debugLine("RenderFile():%s\r\n", text);
        return false;
    }

    // Every failure from here on reports kErrorOther; interfaces already obtained are released by
    // closeGraph.
    error = kErrorOther;
    struct Query {
        REFIID iid;
        void** target;
        const char* line;
    };
    const Query queries[] = {
        { IID_IMediaControl, reinterpret_cast<void**>(&control),
            "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IMediaControl, (void **)&pMC)\n" },
        { IID_IMediaEventEx, reinterpret_cast<void**>(&events),
            "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IMediaEventEx, (void **)&pME)\n" },
        { IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow),
            "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IVideoWindow, (void **)&pVW)\n" },
        { IID_IBasicVideo, reinterpret_cast<void**>(&basicVideo),
            "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IBasicVideo, (void **)&pBV)\n" },
        { IID_IBasicAudio, reinterpret_cast<void**>(&basicAudio),
            "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IBasicAudio, (void **)&pBA)\n" },
    };
    for (const Query& query : queries) {
        hr = graph->QueryInterface(query.iid, query.target);
        if (FAILED(hr)) {
            *query.target = nullptr;
            debugLine(query.line, static_cast<unsigned>(hr));
            return false;
        }
    }

    if (basicAudio) {
        hr = basicAudio->put_Volume(m_volume);
        // A graph that reports the volume call as not implemented still plays.
        if (FAILED(hr) && hr != E_NOTIMPL) {
            debugLine("FAILED(hr=0x%x) in pBA->put_Volume(m_volume)\n", static_cast<unsigned>(hr));
            return false;
        }
    }

    HWND own = handle;
    // Video needs both interfaces, and get_Visible must not answer E_NOINTERFACE; any other
    // failure is only logged and still counts as video.
    if (videoWindow && basicVideo) {
        audioOnly = 0;
        long visible = 0;
        hr = videoWindow->get_Visible(&visible);
        if (hr == E_NOINTERFACE)
            audioOnly = 1;
        else if (FAILED(hr))
            debugLine("Failed(%08lx) : IVideoWindow::get_Visible()!\r\n", static_cast<unsigned long>(hr));
    } else {
        audioOnly = 1;
    }

    // The graph's events come to this window as kMessageGraphNotify, where onAppMessage takes
    // them.
    hr = events->SetNotifyWindow(reinterpret_cast<OAHWND>(own), kMessageGraphNotify, 0);
    if (FAILED(hr)) {
        debugLine(
            "FAILED(hr=0x%x) in pME->SetNotifyWindow((OAHWND)hwnd(), WM_GRAPHNOTIFY, 0)\n", static_cast<unsigned>(hr));
        return false;
    }

    if (!audioOnly) {
        hr = videoWindow->put_Owner(reinterpret_cast<OAHWND>(own));
        if (FAILED(hr)) {
            debugLine("FAILED(hr=0x%x) in pVW->put_Owner((OAHWND)hwnd())\n", static_cast<unsigned>(hr));
            return false;
        }
        // Mouse and keyboard messages from the video window are passed to this window, so
        // onLButtonDown also sees clicks on the picture.
        hr = videoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(own));
        if (FAILED(hr)) {
            debugLine("FAILED(hr=0x%x) in pVW->put_MessageDrain((OAHWND)hwnd())\n", static_cast<unsigned>(hr));
            return false;
        }
        hr = videoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        if (FAILED(hr)) {
            debugLine("FAILED(hr=0x%x) in pVW->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)\n",
                static_cast<unsigned>(hr));
            return false;
        }
        initVideoWindow();
    }

    hr = control->Run();
    if (FAILED(hr)) {
        debugLine("FAILED(hr=0x%x) in pMC->Run()\n", static_cast<unsigned>(hr));
        return false;
    }
    state = kPlaying;
    graphRunning = 1;
    // The start of the skip delay that onLButtonDown measures.
    startTime = timeGetTime();
    error = kErrorNone;
    return true;
}

void UxWmvWindow::initVideoWindow()
{
    if (!basicVideo || !videoWindow)
        return;
    long width = 0, height = 0;
    // E_NOINTERFACE means no video size is available, and the window is left where it is. A
    // failure to place it is only logged.
    if (basicVideo->GetVideoSize(&width, &height) == E_NOINTERFACE)
        return;
    HRESULT hr = videoWindow->SetWindowPosition(0, 0, m_clipWidth, m_clipHeight);
    if (FAILED(hr))
        debugLine(
            "FAILED(hr=0x%x) in pVW->SetWindowPosition(0, 0, m_clipWidth, m_clipHeight)\n", static_cast<unsigned>(hr));
}

void UxWmvWindow::closeGraph()
{
    // Without COM no graph was ever made.
    if (!comReady)
        return;
    if (state == kPlaying) {
        if (control)
            control->Stop();
        state = kStopped;
        audioOnly = 1;
        graphRunning = 0;
    }
    // Reached with kClosed only when no graph exists, so there is nothing to detach.
    if (state == kClosed)
        return;
    if (videoWindow) {
        // Hidden and unowned before the release, so the video window is no longer tied to this
        // window. Notifications are turned off so no more events are posted here.
        videoWindow->put_Visible(OAFALSE);
        videoWindow->put_Owner(0);
    }
    if (events)
        events->SetNotifyWindow(0, 0, 0);
    release(basicAudio);
    release(basicVideo);
    release(videoWindow);
    release(events);
    release(control);
    release(graph);
    state = kClosed;
}

FCLResult UxWmvWindow::onAppMessage(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    if (message == kMessageGraphNotify && events) {
        long code = 0;
        LONG_PTR first = 0, second = 0;
        long ended = 0;
        // Bounded: a graph that keeps queueing events cannot hold the window thread.
        for (int guard = 0; guard < 4096 && events->GetEvent(&code, &first, &second, 0) == S_OK; ++guard) {
            events->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE || code == EC_USERABORT) {
                ended = code;
                break;
            }
        }
        if (ended) {
            HWND parentWindow = handle && IsWindow(handle) ? GetParent(handle) : nullptr;
            if (parentWindow) {
                if (!notified) {
                    // The parent gets the ending event code in wParam, at most once per play.
                    PostMessageW(parentWindow, kMessageGraphNotify, static_cast<WPARAM>(ended), 0);
                    notified = 1;
                }
            } else {
                // With no parent to tell, the graph is closed here.
                closeGraph();
            }
        }
    }
    return FCChildWindow::onAppMessage(message, wParam, lParam);
}

FCLResult UxWmvWindow::onLButtonDown(FCWParam wParam, FCLParam lParam)
{
    // Counts only while playing and not yet notified, and only once more than skipDelayMs has
    // passed since Run. With a delay of 1500, a click at 1200 ms does nothing and one at 1600 ms
    // posts kNotifyAborted. The unsigned subtraction also holds across a clock wrap.
    if (handle && IsWindow(handle) && state == kPlaying && !notified && timeGetTime() - startTime > skipDelayMs) {
        HWND parentWindow = GetParent(handle);
        if (parentWindow) {
            PostMessageW(parentWindow, kMessageGraphNotify, kNotifyAborted, 0);
            notified = 1;
        }
    }
    // The base class gets every click, counted or not.
    return FCChildWindow::onLButtonDown(wParam, lParam);
}
