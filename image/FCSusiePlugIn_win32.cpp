/*
 * Decodes an image that no built-in reader knows by trying external plug-in modules one by one.
 * The constructor builds two search patterns: one for the executable's folder and one for the
 * folder a registry value names. load reads the first 2048 bytes once, puts the file position
 * back, and passes those bytes with the file name to each module that tryPattern finds. tryModule
 * loads one module, checks its three exports and its kind string, and asks whether it supports the
 * image. If it does, tryModule copies the two local-memory handles it returns into the DIB, then
 * frees them and unloads the module before the next one is tried.
 */
#include "image/FCSusiePlugIn.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "foundation/FCFile.h"
#include "foundation/FCFileEnumeration.h"
#include "foundation/FCPathName.h"
#include "foundation/TextCodePage.h"
#include "image/ImagePlugIns.h"
#include "surface/FCDib.h"

namespace {

// The plug-ins' exports, all with the system's calling convention.
using GetPluginInfoProc = int(WINAPI*)(int infoNumber, char* buffer, int bufferLength);
using IsSupportedProc = int(WINAPI*)(const char* fileName, void* head);
using ProgressProc = int(WINAPI*)(int number, int denominator, long data);
using GetPictureProc = int(WINAPI*)(
    const char* source, long length, unsigned flags, HLOCAL* info, HLOCAL* bits, ProgressProc progress, long data);

// The plug-ins see the first 2048 bytes of the image, zero-filled.
constexpr uint32_t kHeadBytes = 2048;

int WINAPI progress(int number, int denominator, long)
{
    // Nonzero only when number equals denominator, e.g. 1 for (10, 10) and 0 for (3, 10); the
    // third argument is ignored.
    return number == denominator;
}

// The plug-in folder the player set up, or empty.
std::string registryFolder()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Morwidge\\Susie\\Plug-in", 0, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return {};
    std::wstring value;
    DWORD type = 0, bytes = 0;
    // This first query only learns the type and the size in bytes; the value must be a string
    // between one wide character and 64 KiB.
    if (RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ
        && bytes >= sizeof(wchar_t) && bytes < 65536) {
        // One wide character more than the reported size leaves room for a terminator the stored
        // string may lack, e.g. 20 bytes give 11 characters.
        value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes)
            == ERROR_SUCCESS)
            value.resize(wcsnlen(value.c_str(), bytes / sizeof(wchar_t)));
        else
            value.clear();
    }
    RegCloseKey(key);
    // An absent, wrong-typed or unreadable value gives an empty string, which the constructor
    // takes as no second folder.
    return value.empty() ? std::string() : fromWide(value.c_str());
}

// Unlocks a handle until its lock count is 0 and frees it.
void freeLocal(HLOCAL handle)
{
    if (!handle)
        return;
    // At most 256 unlocks, so a handle whose lock count never reaches 0 cannot keep the loop
    // running.
    for (int i = 0; i < 256 && (LocalFlags(handle) & LMEM_LOCKCOUNT) != 0; ++i)
        LocalUnlock(handle);
    LocalFree(handle);
}

} // namespace

FCSusiePlugIn::FCSusiePlugIn()
    : m_infoHandle(nullptr)
    , m_bitsHandle(nullptr)
{
    FCPathName program;
    program.setSpecialFolderWithSeparator(FCPathName::kExecutableFolder);
    m_programPattern = program.text();
    // The folder comes with its separator, so the pattern is appended directly; the registry
    // folder gets its own backslash below.
    m_programPattern.append("*.spi");
    const std::string folder = registryFolder();
    if (!folder.empty()) {
        m_registryPattern = folder.c_str();
        m_registryPattern.append("\\*.spi");
    }
}

FCSusiePlugIn::~FCSusiePlugIn()
{
    releaseHandles();
}

void FCSusiePlugIn::releaseHandles()
{
    freeLocal(static_cast<HLOCAL>(m_infoHandle));
    freeLocal(static_cast<HLOCAL>(m_bitsHandle));
    // Clearing the members keeps a later call from freeing the same handles again.
    m_infoHandle = m_bitsHandle = nullptr;
}

bool FCSusiePlugIn::load(FCFile& file, FCDib& dib)
{
    dib.destroy();
    if (!file.isOpen())
        return false;
    // Zero-filled, so a file shorter than 2048 bytes shows zeros past its end.
    uint8_t head[kHeadBytes] = {};
    const int64_t start = file.position();
    file.read(head, kHeadBytes);
    file.seek(FCFile::kFromStart, start);
    if (tryPattern(m_programPattern, file, head, dib))
        return true;
    // The registry folder is searched only when it is set and differs from the program pattern, so
    // one folder is not tried twice.
    return !m_registryPattern.isEmpty() && m_registryPattern != m_programPattern
        && tryPattern(m_registryPattern, file, head, dib);
}

bool FCSusiePlugIn::tryPattern(const FCString& pattern, FCFile& file, const uint8_t* head, FCDib& dib)
{
    FCFileEnumeration plugIns;
    plugIns.start(pattern.text());
    while (plugIns.next()) {
        const FCString path = plugIns.fullPath();
        // A path ending in a backslash is skipped instead of being loaded as a module.
        if (path.length() > 0 && path.text()[path.length() - 1] == '\\')
            continue;
        if (tryModule(path, file, head, dib))
            return true;
    }
    return false;
}

bool FCSusiePlugIn::tryModule(const FCString& path, FCFile& file, const uint8_t* head, FCDib& dib)
{
    if (!m_module.load(path.text()))
        return false;
    bool loaded = false;
    const auto info = reinterpret_cast<GetPluginInfoProc>(m_module.entry("GetPluginInfo"));
    const auto supported = reinterpret_cast<IsSupportedProc>(m_module.entry("IsSupported"));
    const auto picture = reinterpret_cast<GetPictureProc>(m_module.entry("GetPicture"));
    // Zeroed so that a shorter answer leaves the checked characters 0; the test below needs
    // characters 2 and 3 to be 'I' and 'N'.
    char kind[5] = {};
    if (info)
        info(0, kind, sizeof kind);
    if (info && supported && picture && kind[2] == 'I' && kind[3] == 'N') {
        // The plug-in may scribble on what it is shown: it gets a copy.
        uint8_t shown[kHeadBytes];
        std::memcpy(shown, head, kHeadBytes);
        const char* image = file.name().text();
        if (supported(image, shown) != 0) {
            HLOCAL infoHandle = nullptr, bitsHandle = nullptr;
            const int answer = picture(image, 0, 0, &infoHandle, &bitsHandle, progress, 0);
            // Stored before the answer is checked, so releaseHandles frees whatever the plug-in
            // handed back even when it reports failure.
            m_infoHandle = infoHandle;
            m_bitsHandle = bitsHandle;
            if (answer == 0 && infoHandle && bitsHandle) {
                const void* header = LocalLock(infoHandle);
                const void* bits = LocalLock(bitsHandle);
                try {
                    if (header && bits)
                        loaded = dib.copySeparate(header, LocalSize(infoHandle), bits, LocalSize(bitsHandle));
                } catch (...) {
                    // On an exception the handles are freed and the module unloaded before
                    // rethrowing, so neither outlives the throw.
                    releaseHandles();
                    m_module.unload();
                    throw;
                }
            }
            releaseHandles();
        }
    }
    m_module.unload();
    return loaded;
}

bool loadDibThroughPlugIns(FCFile& file, FCDib& dib)
{
    // A fresh object on each call rereads the registry and rebuilds both patterns.
    FCSusiePlugIn plugIns;
    return plugIns.load(file, dib);
}
