// An image import plug-in for the tests. It takes files that begin with its
// tag (TEST_PLUGIN_TAG, 8 bytes), then a mode byte, width, height and
// blue-green-red pixels top-down. Modes: 'G' decodes; 'F' fails; 'J'
// answers success with junk in the information handle; 'L' answers success
// with a header that states far more pixels than the bits hold.
#include <windows.h>

#include <cstring>

#ifndef TEST_PLUGIN_TAG
#define TEST_PLUGIN_TAG "LVPICTUR"
#endif
#ifndef TEST_PLUGIN_KIND
#define TEST_PLUGIN_KIND "00IN"
#endif

namespace {

constexpr int kTagBytes = 8;
constexpr int kHeadBytes = kTagBytes + 3;

bool tagged(const void* head)
{
    return std::memcmp(head, TEST_PLUGIN_TAG, kTagBytes) == 0;
}

HLOCAL localCopy(const void* data, SIZE_T size)
{
    HLOCAL handle = LocalAlloc(LMEM_MOVEABLE, size);
    if (handle) {
        std::memcpy(LocalLock(handle), data, size);
        LocalUnlock(handle);
    }
    return handle;
}

} // namespace

using Progress = int(WINAPI*)(int, int, long);

extern "C" {

__declspec(dllexport) int WINAPI GetPluginInfo(int number, char* buffer, int length)
{
    if (number != 0 || length < 1)
        return 0;
    const char answer[] = TEST_PLUGIN_KIND;
    const int n = length < int(sizeof answer) ? length : int(sizeof answer);
    std::memcpy(buffer, answer, n);
    return n;
}

__declspec(dllexport) int WINAPI IsSupported(const char*, void* head)
{
    return head && tagged(head) ? 1 : 0;
}

#ifndef TEST_PLUGIN_NO_PICTURE
__declspec(dllexport) int WINAPI
    GetPicture(const char* path, long offset, unsigned flags, HLOCAL* info, HLOCAL* bits, Progress progress, long data)
{
    if (offset != 0 || flags != 0 || !info || !bits || !progress || progress(0, 1, data) || !progress(1, 1, data))
        return 2;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    unsigned char bytes[4096] = {};
    DWORD got = 0;
    ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    if (got < kHeadBytes || !tagged(bytes))
        return 4;
    const char mode = char(bytes[kTagBytes]);
    const int width = bytes[kTagBytes + 1], height = bytes[kTagBytes + 2];
    if (mode == 'F')
        return 1;
    if (mode == 'J') {
        *info = localCopy("garbage", 7);
        *bits = localCopy("garbage", 7);
        return 0;
    }
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = mode == 'L' ? 60000 : width;
    header.biHeight = mode == 'L' ? 60000 : height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const int stride = (width * 3 + 3) & ~3;
    unsigned char rows[4096] = {};
    if (stride * height > int(sizeof rows))
        return 5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int from = kHeadBytes + (y * width + x) * 3 + c;
                rows[(height - 1 - y) * stride + x * 3 + c] = from < int(got) ? bytes[from] : 0;
            }
    *info = localCopy(&header, sizeof header);
    // Locked once more, as some plug-ins hand them over.
    *bits = localCopy(rows, SIZE_T(stride) * height);
    LocalLock(*bits);
    return 0;
}
#endif
}
