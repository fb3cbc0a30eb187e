// The smallest program that shows a picture in a window: one class, one
// window filled by its class brush. The start-up measurement compares the
// sample game against it.
#include <windows.h>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = CreateSolidBrush(RGB(40, 90, 160));
    windowClass.lpszClassName = L"LumivexMinimalWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"LumivexMinimalWindow", L"minimal", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
        nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
