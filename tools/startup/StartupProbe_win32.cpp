// lvstartprobe: how long a program takes from its start to its first
// picture. It starts the program, watches for a visible window of the given
// class (top-level or a child, such as the game's picture), and polls the
// screen under that window's client area until a pixel there is not black;
// then it ends the program and prints the milliseconds.
//
//   lvstartprobe CLASS TIMEOUT_MS PROGRAM [ARGS...]
//
// Prints "first-picture MS" and exits 0; exits 1 when no picture came in
// time or the program could not start, 2 on bad arguments.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Found {
    const wchar_t* className;
    DWORD processId;
    HWND window;
};

bool matches(HWND window, const Found& found)
{
    wchar_t name[256] = {};
    return IsWindowVisible(window) && GetClassNameW(window, name, 256) && std::wcscmp(name, found.className) == 0;
}

BOOL CALLBACK findChild(HWND window, LPARAM data)
{
    auto& found = *reinterpret_cast<Found*>(data);
    if (!matches(window, found))
        return TRUE;
    found.window = window;
    return FALSE;
}

// The program's top-level windows and their children.
BOOL CALLBACK findWindow(HWND window, LPARAM data)
{
    auto& found = *reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found.processId)
        return TRUE;
    if (matches(window, found))
        found.window = window;
    else
        EnumChildWindows(window, findChild, data);
    return found.window ? FALSE : TRUE;
}

// Whether the screen under the window's client area shows anything but
// black (child windows included, as the player sees it).
bool showsPicture(HWND window)
{
    RECT client {};
    if (!GetClientRect(window, &client) || client.right < 1 || client.bottom < 1)
        return false;
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    const int width = client.right;
    const int height = client.bottom;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool shown = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < size_t(width) * size_t(height) && !shown; i += 7)
            shown = (pixels[i] & 0xFFFFFF) != 0;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shown;
}

std::wstring quoted(const wchar_t* argument)
{
    return std::wstring(L"\"") + argument + L"\"";
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 4) {
        std::fprintf(stderr, "usage: lvstartprobe CLASS TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const DWORD timeout = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    std::wstring command = quoted(argv[3]);
    for (int i = 4; i < argc; ++i)
        command += L" " + quoted(argv[i]);

    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "lvstartprobe: cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }
    double elapsed = -1;
    for (;;) {
        QueryPerformanceCounter(&now);
        const double ms = double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
        if (ms > timeout || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Found found { argv[1], process.dwProcessId, nullptr };
        EnumWindows(findWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window && showsPicture(found.window)) {
            elapsed = ms;
            break;
        }
        Sleep(2);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (elapsed < 0) {
        std::fprintf(stderr, "lvstartprobe: no picture within %lu ms\n", timeout);
        return 1;
    }
    std::printf("first-picture %.1f\n", elapsed);
    return 0;
}
