/*
 * Builds and runs the game's top-level window on Windows. The constructor reads the command line,
 * and applyViewSettings then fills in the view size, the window configuration and the display
 * mode. The FCWindow overrides supply the class, frame, menu and show command when the window is
 * created. onCreated makes the scenario view, and onSize keeps it and any presentation windows
 * filling the client area. Full screen puts this window under an FCScreenWindow and keeps its
 * windowed style, frame, menu and maximised state so that leaving full screen can restore them;
 * the destructor and onDestroy both leave full screen before teardown.
 */
#include "startup/FCMainWindow.h"

#include <windows.h>

#include <imm.h>

#include <shlobj.h>

#include <string>

#include "foundation/FCCmdParam.h"
#include "foundation/FCPathName.h"
#include "foundation/TextCodePage.h"
#include "layer/DisplayMode.h"
#include "layer/FCD3DPresenter.h"
#include "layer/FCLayerViewport.h"
#include "layer/FCProxyLayerViewport.h"
#include "scenario/FCOasys.h"
#include "startup/FCIniFile.h"
#include "startup/FCScenarioView.h"
#include "startup/UxApplicationFlags.h"
#include "startup/UxRnf.h"
#include "window/FCDialog.h"
#include "window/FCResourceModule.h"
#include "window/FCScreenWindow.h"
#include "window/UxMonitorManager.h"

namespace {

// A special folder with its separator, in the game's code page.
FCString specialFolder(int32_t folder)
{
    // The folder comes back as text with a trailing separator.
    FCPathName path;
    path.setSpecialFolderWithSeparator(folder);
    return FCString(path.text());
}

// The information dialog: the game's title, version line and copyright.
class InformationDialog : public FCDialog {
public:
    InformationDialog(const StartupSettings& settings)
        : FCDialog(FCMainWindow::kInformationDialog)
        , m_settings(settings)
    {
    }
    intptr_t onMessage(uint32_t message, FCWParam wParam, FCLParam lParam) override
    {
        // The three text items are filled only when the dialog starts; every message, this one
        // included, still goes on to FCDialog.
        if (message == WM_INITDIALOG) {
            HWND dialog = reinterpret_cast<HWND>(window);
            SetDlgItemTextW(dialog, 101, toWide(m_settings.title.text()).c_str());
            SetDlgItemTextW(dialog, 102, toWide(m_settings.versionLine.text()).c_str());
            std::string copyright = m_settings.copyrightTitle.text();
            if (!m_settings.copyrightUrl.isEmpty())
                copyright += std::string("\r\n") + m_settings.copyrightUrl.text();
            if (!m_settings.copyright.isEmpty())
                copyright += std::string("\r\n") + m_settings.copyright.text();
            SetDlgItemTextW(dialog, 103, toWide(copyright.c_str()).c_str());
            place(-1, -1, 1);
        }
        return FCDialog::onMessage(message, wParam, lParam);
    }

private:
    const StartupSettings& m_settings;
};

} // namespace

FCMainWindow::FCMainWindow(
    HINSTANCE__*, const char* commandLine, int32_t showCommandValue, const StartupSettings& startupSettings)
    : FCWindow(nullptr)
    , settings(startupSettings)
    , registeredClass(startupSettings.windowClassName())
    , languageModule(nullptr)
    , viewWidth(640)
    , viewHeight(480)
    , windowOptions(0)
    , initialShowCommand(showCommandValue)
    , view(nullptr)
    , displayMode {}
{
    // Set only when option U has a value, so an option U with nothing after it still leaves the
    // ini's folder in use.
    bool folderOnCommandLine = false;
    // A null command line is read as an empty one and gives no tokens.
    FCCmdParam tokens(commandLine ? commandLine : "");
    FCIdString token;
    while (tokens.next(token)) {
        // A plain token becomes the start argument, and a later plain token or a later option C
        // replaces it.
        if (token.tag() != FCCmdParam::kOption) {
            startArgument = token;
            continue;
        }
        // Only the option's first letter counts, in either case; an empty option gives 0, which
        // matches neither letter.
        char letter = token.isEmpty() ? 0 : token.text()[0];
        FCIdString value;
        // The token after any option is consumed as its value, even for unknown letters, so that
        // token can never become the start argument.
        bool hasValue = tokens.next(value);
        if ((letter == 'C' || letter == 'c') && hasValue) {
            startArgument = value;
        } else if ((letter == 'U' || letter == 'u') && hasValue) {
            userFolder = value;
            folderOnCommandLine = true;
        }
    }
    if (!folderOnCommandLine)
        userFolder = startupSettings.userFolder;
    // An empty folder is not expanded and stays empty; applyViewSettings then reads the ini file
    // instead of a configuration file.
    if (!userFolder.isEmpty()) {
        userFolder = expandUserFolder(
            userFolder.text(), specialFolder(CSIDL_LOCAL_APPDATA).text(), specialFolder(CSIDL_APPDATA).text());
    }
}

FCMainWindow::~FCMainWindow()
{
    // A changed resolution goes back even when the window is already gone.
    delete screenWindow;
    screenWindow = nullptr;
    // Sent rather than posted, so the close is handled while view still exists; it is deleted just
    // below.
    if (isLive())
        SendMessageW(reinterpret_cast<HWND>(handle), WM_CLOSE, 0, 0);
    delete view;
    view = nullptr;
    if (languageModule) {
        // Resources stop coming from the module before the module is freed.
        FCResourceModule::set(nullptr);
        FreeLibrary(languageModule);
    }
}

bool FCMainWindow::loadLanguageModule()
{
    // A module that is already loaded is kept and reported as success.
    if (languageModule)
        return true;
    // On failure languageModule stays null, so a later call tries again.
    languageModule = LoadLibraryW(toWide(settings.languageModule.text()).c_str());
    if (languageModule)
        FCResourceModule::set(languageModule);
    return languageModule != nullptr;
}

void FCMainWindow::applyViewSettings()
{
    // The settings' view size is the default; with a user folder, the configuration file's screen
    // aspect may replace it.
    viewWidth = settings.viewWidth;
    viewHeight = settings.viewHeight;
    // Without a user folder only the window configuration is read, and viewRect keeps its value.
    if (userFolder.isEmpty()) {
        FCIniFile ini;
        ini.open("Lumivex.ini", false);
        windowConfiguration = readWindowConfiguration(ini);
    } else {
        configPath = configFileName(userFolder.text(), applicationFlags().editorMode());
        ScreenAspect aspect = readScreenAspect(configPath.text(), viewWidth, viewHeight);
        viewWidth = aspect.viewWidth;
        viewHeight = aspect.viewHeight;
        viewRect = aspect.viewRect;
        UxRnf config(configPath.text());
        config.setWriteBack(false);
        windowConfiguration = readWindowConfiguration(config);
        if (windowConfiguration.maxLaunch)
            applicationFlags().setStartMaximised(true);
        // Without the effect library the shader methods are unavailable: the
        // player is warned unless told not to be again, a choice the
        // configuration file keeps.
        int32_t noWarning = aspect.noD3DWarning ? 1 : 0;
        // The value is stored only when the probe fails, noWarning is nonzero after the call, and
        // the file did not already hold it.
        if (!FCD3DPresenter::probeEffectLibrary(nullptr, noWarning) && noWarning && !aspect.noD3DWarning) {
            UxRnf saved(configPath.text());
            saved.setInt("fNoD3DWarning", 1);
        }
    }
    // Slot 0 stays null; only layouts 1 and up are passed by name.
    const char* layouts[WindowConfiguration::kLayouts] = {};
    for (int32_t layout = 1; layout < WindowConfiguration::kLayouts; ++layout)
        layouts[layout] = windowConfiguration.layouts[layout].text();
    displayMode = chooseDisplayMode(layouts, windowConfiguration.defaultLayout);
    // The same mode stays in displayMode and is used later for full screen.
    FCLayerViewport::setGameDisplayMode(displayMode);
    // Bits are only added here and never cleared, so kReductionBanned set elsewhere survives.
    if (applicationFlags().developerSizes())
        windowOptions |= kDeveloperSizes;
    if (settings.winConfig >= 1)
        windowOptions |= kWindowConfiguration;
}

void FCMainWindow::fillDisplayRecord(FCDisplayRecord& record) const
{
    const UxApplicationFlags& flags = applicationFlags();
    record.editorMode = flags.editorMode();
    // 1 means start maximised, 2 resizable and 4 that a start argument was given; for example,
    // maximised with an argument gives 5.
    record.optionBits
        = (flags.startMaximised() ? 1 : 0) | (flags.resizable() ? 2 : 0) | (startArgument.isEmpty() ? 0 : 4);
    record.viewWidth = viewWidth;
    record.viewHeight = viewHeight;
    record.viewLeft = viewRect.left;
    record.viewTop = viewRect.top;
    record.viewRight = viewRect.right;
    record.viewBottom = viewRect.bottom;
    record.resizeMode = flags.resizeMode();
}

void FCMainWindow::frameSize(int32_t& width, int32_t& height)
{
    // Turns a client size into a window size for the current styles, counting a menu bar (TRUE),
    // so the size grows by the frame, caption and menu.
    RECT frame = { 0, 0, width, height };
    AdjustWindowRectEx(&frame, style(), TRUE, exStyle());
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
}

namespace {

BOOL CALLBACK fitPresentation(HWND child, LPARAM lParam)
{
    // Called for every descendant; only presentation windows are resized, and returning TRUE goes
    // on to the next one.
    if (FCProxyLayerViewport::isPresentationWindow(reinterpret_cast<FCWindowHandle>(child))) {
        const auto* size = reinterpret_cast<const SIZE*>(lParam);
        // SWP_ASYNCWINDOWPOS hands the change to the window's own thread instead of waiting for
        // it.
        SetWindowPos(
            child, nullptr, 0, 0, size->cx, size->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    }
    return TRUE;
}

} // namespace

FCLResult FCMainWindow::onSize(FCWParam wParam, FCLParam lParam)
{
    const int32_t width = LOWORD(lParam), height = HIWORD(lParam);
    // Nothing is moved while minimised, before the view is live, or when a side is 0.
    if (wParam == SIZE_MINIMIZED || !view || !view->isLive() || width < 1 || height < 1)
        return FCWindow::onSize(wParam, lParam);
    HWND viewWindow = reinterpret_cast<HWND>(view->handle);
    MoveWindow(viewWindow, 0, 0, width, height, TRUE);
    // Presentation windows (anywhere below this window) belong to the
    // window thread: resized without waiting for it.
    SIZE size { width, height };
    EnumChildWindows(reinterpret_cast<HWND>(handle), fitPresentation, reinterpret_cast<LPARAM>(&size));
    return FCWindow::onSize(wParam, lParam);
}

void FCMainWindow::applyWindowSize(uint32_t command)
{
    // With reduction banned, the half and quarter size commands are ignored even when they arrive
    // without their menu items.
    if ((windowOptions & kReductionBanned) && (command == 40011 || command == 40012))
        return;
    // Every size command leaves full screen first, because the frame being set is the windowed
    // one.
    setFullScreen(false);
    int32_t width = 0, height = 0;
    // A preset gives a size worked out from the view size; any other command applies the current
    // client size again.
    if (windowSizePreset(command, viewWidth, viewHeight, width, height)) {
        setClientSize(width, height);
        return;
    }
    // Re-applied through a different size, so that the window and what it
    // shows see a real change.
    RECT client {};
    if (!isLive() || !GetClientRect(reinterpret_cast<HWND>(handle), &client))
        return;
    // For example, a 640 by 480 client is set to 641 by 480 and then back to 640 by 480.
    setClientSize(client.right + 1, client.bottom);
    setClientSize(client.right, client.bottom);
}

namespace {

BOOL CALLBACK findPresentation(HWND child, LPARAM lParam)
{
    // Stops at the first presentation window (FALSE) after setting the caller's flag.
    if (!FCProxyLayerViewport::isPresentationWindow(reinterpret_cast<FCWindowHandle>(child)))
        return TRUE;
    *reinterpret_cast<bool*>(lParam) = true;
    return FALSE;
}

} // namespace

// Whether the picture is scaled now, or would be in full screen.
bool FCMainWindow::showsScaledPicture()
{
    // The display mode's flag answers without looking at the child windows.
    if (displayMode.flags & FCDisplayMode::kScaleInFullScreen)
        return true;
    bool found = false;
    EnumChildWindows(reinterpret_cast<HWND>(handle), findPresentation, reinterpret_cast<LPARAM>(&found));
    return found;
}

void FCMainWindow::setFullScreen(bool on)
{
    // Does nothing when already in the requested state or when no window exists.
    if (on == fullScreen() || !isLive())
        return;
    HWND self = reinterpret_cast<HWND>(handle);
    if (!on) {
        // Cleared first, so fullScreen() reports false while the window is being put back.
        FCScreenWindow* screen = screenWindow;
        screenWindow = nullptr;
        // Owner, style and menu go back before the screen window restores the resolution, and the
        // saved frame is applied afterwards, at the restored resolution.
        SetWindowLongPtrW(self, GWLP_HWNDPARENT, 0);
        SetWindowLongW(self, GWL_STYLE, static_cast<LONG>(windowedStyle));
        SetMenu(self, windowedMenu);
        screen->leaveFullScreen();
        SetWindowPos(self, HWND_TOP, windowedFrame.left, windowedFrame.top, windowedFrame.width(),
            windowedFrame.height(), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        if (windowedMaximised)
            ShowWindow(self, SW_MAXIMIZE);
        // Deleted only once this window no longer has it as owner.
        delete screen;
        return;
    }
    UxMonitorManager monitors;
    // The monitor the window is on now is the one that goes full screen.
    const int32_t monitor = monitors.monitorFromWindow(handle);
    auto* screen = new FCScreenWindow();
    screen->options = windowConfiguration.noD3DWarning ? uint32_t(FCScreenWindow::kNoDirect3DWarning) : 0u;
    // On failure nothing about this window has changed yet, so only the screen window is
    // discarded.
    if (!screen->create() || !screen->enterFullScreen(displayMode, monitors, monitor)) {
        delete screen;
        return;
    }
    screenWindow = screen;
    // A maximised window is restored first, so that the saved frame is its normal size; it is
    // maximised again on leaving.
    windowedMaximised = IsZoomed(self) != FALSE;
    if (windowedMaximised)
        ShowWindow(self, SW_RESTORE);
    RECT frame {};
    GetWindowRect(self, &frame);
    windowedFrame = FCRect(frame.left, frame.top, frame.right, frame.bottom);
    windowedStyle = static_cast<uint32_t>(GetWindowLongW(self, GWL_STYLE));
    windowedMenu = GetMenu(self);
    SetMenu(self, nullptr);
    // Owned by the screen window, this window always stays in front of it.
    SetWindowLongPtrW(self, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(screen->handle));
    // The overlapped frame bits are dropped and WS_POPUP is added; SWP_FRAMECHANGED below applies
    // the change.
    SetWindowLongW(self, GWL_STYLE, static_cast<LONG>((windowedStyle & ~WS_OVERLAPPEDWINDOW) | WS_POPUP));
    const FCRect& area = screen->screenRect;
    // The picture's place is worked out in the screen window's own coordinates, then moved by the
    // screen window's left and top.
    const FCRect place = fullScreenPictureRect(
        displayMode, FCRect(0, 0, area.width(), area.height()), viewWidth, viewHeight, showsScaledPicture());
    SetWindowPos(self, HWND_TOP, area.left + place.left, area.top + place.top, place.width(), place.height(),
        SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(self);
}

void FCMainWindow::setClientSize(int32_t width, int32_t height)
{
    // Before the window exists there is nothing to resize; position and Z order are kept.
    if (!isLive())
        return;
    frameSize(width, height);
    SetWindowPos(reinterpret_cast<HWND>(handle), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

const char* FCMainWindow::className()
{
    return registeredClass.text();
}

const char* FCMainWindow::windowTitle()
{
    return settings.title.text();
}

HICON__* FCMainWindow::classIcon()
{
    // Icon resource 1 of the executable, not of the language module; FCWindow's icon is used when
    // it is absent.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    return icon ? icon : FCWindow::classIcon();
}

HICON__* FCMainWindow::classSmallIcon()
{
    // No fallback here: a missing resource gives a null small icon.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

HBRUSH__* FCMainWindow::classBrush()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

// A window of the view's client size, centred in the primary monitor's work
// area (never above or left of it).
RECT FCMainWindow::initialFrame()
{
    int32_t width = viewWidth;
    int32_t height = viewHeight;
    frameSize(width, height);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // For example, a 660 by 520 frame in a 1920 by 1040 work area at the origin starts at 630,
    // 260.
    int32_t x = work.left + (work.right - work.left - width) / 2;
    int32_t y = work.top + (work.bottom - work.top - height) / 2;
    x = x < work.left ? work.left : x;
    y = y < work.top ? work.top : y;
    return RECT { x, y, x + width, y + height };
}

int32_t FCMainWindow::initialX()
{
    // Each of the four recomputes the frame, so they agree only while the view size and the work
    // area stay unchanged between calls.
    return initialFrame().left;
}

int32_t FCMainWindow::initialY()
{
    return initialFrame().top;
}

int32_t FCMainWindow::initialWidth()
{
    RECT frame = initialFrame();
    return frame.right - frame.left;
}

int32_t FCMainWindow::initialHeight()
{
    RECT frame = initialFrame();
    return frame.bottom - frame.top;
}

namespace {

constexpr uint32_t kFirstDeveloperSize = 40013;
constexpr uint32_t kLastDeveloperSize = 40021;

bool isDeveloperSize(uint32_t command)
{
    return command >= kFirstDeveloperSize && command <= kLastDeveloperSize;
}

// The fixed developer sizes are offered only with "WINCNF": without it their
// items go wherever they stand, and a submenu they leave empty goes too.
void removeDeveloperSizes(HMENU menu)
{
    // Walks backwards, so deleting by position does not shift the items still to be visited.
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        if (HMENU sub = GetSubMenu(menu, position)) {
            removeDeveloperSizes(sub);
            // A submenu left with no items is deleted as well.
            if (GetMenuItemCount(sub) == 0)
                DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        } else if (isDeveloperSize(GetMenuItemID(menu, position))) {
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        }
    }
}

} // namespace

HMENU__* FCMainWindow::menuHandle()
{
    // Loaded from the current resource module, which is the language module once
    // loadLanguageModule has succeeded.
    HMENU menu = LoadMenuW(FCResourceModule::get(), MAKEINTRESOURCEW(kMenuResource));
    if (menu && !(windowOptions & kDeveloperSizes))
        removeDeveloperSizes(menu);
    return menu;
}

int32_t FCMainWindow::showCommand()
{
    // Starting maximised overrides the launch show command, and a show command of 0 becomes
    // SW_SHOWNORMAL.
    if (applicationFlags().startMaximised())
        return SW_SHOWMAXIMIZED;
    return initialShowCommand ? initialShowCommand : SW_SHOWNORMAL;
}

void FCMainWindow::onCreated()
{
    // The view starts at the view size; onSize fits it to the client area when the window is
    // sized.
    view = new FCScenarioView(this, viewWidth, viewHeight);
    view->create();
}

int32_t FCMainWindow::onClose()
{
    // A running scenario ends first (EXCEPTION_ENTRY, EXIT_ENTRY); its view
    // then asks this window to close again.
    if (view && view->running()) {
        view->requestStop();
        // Returning 0 keeps the window open; 1 lets it close.
        return 0;
    }
    return 1;
}

FCLResult FCMainWindow::onDestroy(FCWParam wParam, FCLParam lParam)
{
    // Leaving full screen here restores the resolution and the owner while the window still
    // exists.
    setFullScreen(false);
    // The status window closed for the game opens again while its window
    // is still there to reach it through.
    if (applicationFlags().imeControl() == 2) {
        if (HWND imeWindow = ImmGetDefaultIMEWnd(reinterpret_cast<HWND>(handle)))
            SendMessageW(imeWindow, WM_IME_CONTROL, IMC_OPENSTATUSWINDOW, 0);
    }
    // Ends the message loop.
    PostQuitMessage(0);
    return FCWindow::onDestroy(wParam, lParam);
}

FCLResult FCMainWindow::onCommand(FCWParam wParam, FCLParam lParam)
{
    uint32_t command = LOWORD(wParam);
    if (command == kCommandExit) {
        // Posted, so the close goes through onClose after this handler returns.
        PostMessageW(reinterpret_cast<HWND>(handle), WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == kCommandInformation) {
        InformationDialog dialog(settings);
        dialog.run(handle);
        return 0;
    }
    if (command == kCommandFullScreen) {
        setFullScreen(!fullScreen());
        return 0;
    }
    // The developer sizes' commands, like their items, only with "WINCNF".
    if (isDeveloperSize(command) && !(windowOptions & kDeveloperSizes))
        return 0;
    // 40010 to 40021 are the window sizes; developer sizes without their option were already
    // dropped above.
    if (command == kCommandGameSize || (command >= 40010 && command <= kLastDeveloperSize)) {
        applyWindowSize(command);
        return 0;
    }
    return FCWindow::onCommand(wParam, lParam);
}

// The half and quarter sizes leave the menu once reduction is banned (the
// option may be set while the game runs).
FCLResult FCMainWindow::onInitMenuPopup(FCWParam wParam, FCLParam lParam)
{
    // Deleted by command, so the items leave this popup wherever they stand; a popup without them
    // is unchanged.
    if (windowOptions & kReductionBanned) {
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        DeleteMenu(menu, 40011, MF_BYCOMMAND);
        DeleteMenu(menu, 40012, MF_BYCOMMAND);
    }
    return FCWindow::onInitMenuPopup(wParam, lParam);
}

// Alt+Enter in any of the game's windows reaches this window as the
// keyboard's menu command for the Enter key.
FCLResult FCMainWindow::onSysCommand(FCWParam wParam, FCLParam lParam)
{
    // The low four bits of the system command are masked off before comparing.
    if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == VK_RETURN) {
        setFullScreen(!fullScreen());
        return 0;
    }
    return FCWindow::onSysCommand(wParam, lParam);
}

void FCMainWindow::takeSceneName()
{
    // Registered by name, so every process that uses the same name gets the same format.
    UINT format = RegisterClipboardFormatW(L"CorvaneSceneName");
    if (!format || !OpenClipboard(reinterpret_cast<HWND>(handle)))
        return;
    // When the clipboard holds nothing in that format, sceneName keeps its value.
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            SIZE_T size = GlobalSize(data);
            // strnlen stops at the block's size, so text with no terminator is cut at the end of
            // the block.
            sceneName.assign(text, static_cast<int32_t>(strnlen(text, size)), FCString::kDefaultBlockSize);
            GlobalUnlock(data);
        }
    }
    // Reached on every path once the clipboard has been opened.
    CloseClipboard();
}

FCLResult FCMainWindow::onAppMessage(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    // Only this message with this wParam takes the scene name; everything else goes to FCWindow.
    if (message == kMessageSecondInstance && wParam == 256) {
        takeSceneName();
        return 0;
    }
    return FCWindow::onAppMessage(message, wParam, lParam);
}
