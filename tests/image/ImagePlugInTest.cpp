#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/FCFile.h"
#include "foundation/TextCodePage.h"
#include "image/FCSusiePlugIn.h"
#include "image/ImageProbe.h"
#include "support/MessageBoxRecorder.h"
#include "support/PngWriter.h"
#include "support/TestFiles_win32.h"
#include "surface/FCDib.h"
#include "surface/FCVSurface.h"
#include "surface/FCVSurface24.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture in the test plug-ins' format: tag, mode, 3 x 2, pixels
// blue-green-red top-down (pixel i = 10i, 10i + 1, 10i + 2).
Bytes plugInPicture(const char* tag, char mode)
{
    Bytes out(tag, tag + 8);
    out.insert(out.end(), { uint8_t(mode), 3, 2 });
    for (int i = 0; i < 6; ++i)
        out.insert(out.end(), { uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2) });
    return out;
}

// The red 32 x 32 picture an empty DIB gives.
bool isPlaceholder(const FCVSurface24& surface)
{
    return surface.width() == 32 && surface.height() == 32 && surface.pixel(0, 0) == 0x0000FFu
        && surface.pixel(31, 31) == 0x0000FFu;
}

// Points the plug-in registry key's "Path" at a folder for the test's
// lifetime (empty: no value), restoring what was there.
class PlugInFolder {
public:
    explicit PlugInFolder(const std::wstring& folder)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        DWORD bytes = sizeof m_old;
        m_hadValue = RegQueryValueExW(m_key, L"Path", nullptr, nullptr, reinterpret_cast<BYTE*>(m_old), &bytes)
            == ERROR_SUCCESS;
        set(folder);
    }
    ~PlugInFolder()
    {
        set(m_hadValue ? m_old : L"");
        RegCloseKey(m_key);
    }
    void set(const std::wstring& folder)
    {
        if (folder.empty())
            RegDeleteValueW(m_key, L"Path");
        else
            RegSetValueExW(m_key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                DWORD((folder.size() + 1) * sizeof(wchar_t)));
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Morwidge\\Susie\\Plug-in";
    HKEY m_key = nullptr;
    bool m_hadValue = false;
    wchar_t m_old[1024] = {};
};

std::wstring otherPlugIns()
{
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(L"" LUMIVEX_TEST_PLUGINS, MAX_PATH, full, nullptr);
    return full;
}

} // namespace

// A picture that only the plug-in beside the program reads loads into both
// surfaces and probes with its size.
TEST(ImagePlugIn, PictureLoadsThroughThePlugIn)
{
    PlugInFolder noFolder(L"");
    const std::string path = writeScratchFile("spi", "picture.lvp", plugInPicture("LVPICTUR", 'G'));
    FCVSurface24 surface;
    ASSERT_EQ(surface.load(path.c_str(), 0, 0), 1);
    ASSERT_EQ(surface.width(), 3);
    ASSERT_EQ(surface.height(), 2);
    EXPECT_EQ(surface.pixel(0, 0), 0x000102u);
    EXPECT_EQ(surface.pixel(2, 1), 0x323334u);
    EXPECT_EQ(surface.imageInfo, 24u);

    FCVSurface indexed;
    ASSERT_EQ(indexed.load(path.c_str(), 0, 0), 1);
    EXPECT_EQ(indexed.width(), 3);
    EXPECT_EQ(indexed.height(), 2);

    FCFile file;
    ASSERT_EQ(file.open(path.c_str(), FCFile::kOpenExisting, FCFile::kRead), 0u);
    const ImageProbe probe = probeImage(file, 0);
    EXPECT_EQ(probe.kind, kImageUnrecognised);
    EXPECT_EQ(probe.width, 3);
    EXPECT_EQ(probe.height, 2);
    EXPECT_EQ(probe.bitsPerPixel, 24);
    EXPECT_EQ(file.position(), 0);
    file.close();
    std::remove(path.c_str());
}

// A plug-in that refuses the data, fails, or answers success with junk or
// with a header that lies about its bits leaves the DIB empty: the 24-bit
// surface shows its placeholder, the 8-bit one stays as it was, and the
// player sees no message.
TEST(ImagePlugIn, RefusalsAndGarbageLeaveTheDibEmpty)
{
    PlugInFolder noFolder(L"");
    MessageBoxRecorder boxes;
    const std::pair<const char*, char> cases[] = {
        { "NOTOURS!", 'G' }, // IsSupported says no
        { "LVPICTUR", 'F' }, // GetPicture fails
        { "LVPICTUR", 'J' }, // junk in both handles
        { "LVPICTUR", 'L' }, // 60000 x 60000 stated, 24 bytes given
    };
    for (const auto& [tag, mode] : cases) {
        SCOPED_TRACE(std::string(tag) + " " + mode);
        const std::string path = writeScratchFile("spi", "refused.lvp", plugInPicture(tag, mode));
        FCVSurface24 surface;
        ASSERT_EQ(surface.load(path.c_str(), 0, 0), 1);
        EXPECT_TRUE(isPlaceholder(surface));
        FCVSurface indexed;
        EXPECT_EQ(indexed.load(path.c_str(), 0, 0), 0);
        EXPECT_EQ(indexed.width(), 0);
        std::remove(path.c_str());
    }
    EXPECT_TRUE(boxes.requests().empty());
}

// The folder the registry key names is searched after the program's:
// there, an import filter decodes, while a plug-in lacking GetPicture and an
// export filter are passed over. Without the value only the program's folder
// is searched.
TEST(ImagePlugIn, RegistryFolderIsSearchedToo)
{
    PlugInFolder folder(otherPlugIns());
    FCSusiePlugIn plugIns;
    const std::string program = plugIns.programPattern().text();
    EXPECT_EQ(program.substr(program.size() - 10), "\\bin\\*.spi");
    EXPECT_EQ(std::string(plugIns.registryPattern().text()), fromWide(otherPlugIns().c_str()) + "\\*.spi");

    const std::string other = writeScratchFile("spi", "other.lvp", plugInPicture("LVOTHERS", 'G'));
    const std::string exported = writeScratchFile("spi", "export.lvp", plugInPicture("LVEXPORT", 'G'));
    const std::string noPicture = writeScratchFile("spi", "nopicture.lvp", plugInPicture("LVNOPICT", 'G'));
    FCVSurface24 surface;
    ASSERT_EQ(surface.load(other.c_str(), 0, 0), 1);
    EXPECT_EQ(surface.width(), 3);
    EXPECT_EQ(surface.pixel(1, 1), 0x28292Au);
    for (const std::string& skipped : { exported, noPicture }) {
        ASSERT_EQ(surface.load(skipped.c_str(), 0, 0), 1);
        EXPECT_TRUE(isPlaceholder(surface)) << skipped;
    }

    folder.set(L"");
    FCSusiePlugIn programOnly;
    EXPECT_TRUE(programOnly.registryPattern().isEmpty());
    ASSERT_EQ(surface.load(other.c_str(), 0, 0), 1);
    EXPECT_TRUE(isPlaceholder(surface));
    for (const std::string& path : { other, exported, noPicture })
        std::remove(path.c_str());
}

// PNG images reach the 8-bit surface as their palette and indices, grey
// ones as grey levels.
TEST(ImageSurface, PngPaletteAndGreyIntoTheEightBitSurface)
{
    PngPicture palette = pngPicture(4, 1, PNG_COLOR_TYPE_PALETTE, 8, { 0, 1, 2, 1 });
    palette.palette = { { 255, 0, 0 }, { 0, 128, 0 }, { 1, 2, 3 } };
    const std::string path = writeScratchFile("png", "palette.png", writePng(palette));
    FCVSurface indexed;
    ASSERT_EQ(indexed.load(path.c_str(), 0, 0), 1);
    ASSERT_EQ(indexed.width(), 4);
    EXPECT_EQ(*indexed.pixel(0, 0), 0);
    EXPECT_EQ(*indexed.pixel(2, 0), 2);
    EXPECT_EQ(*indexed.pixel(3, 0), 1);
    const uint8_t* table = indexed.colorTable();
    EXPECT_EQ(table[2], 255); // entry 0 red
    EXPECT_EQ(table[4 + 1], 128); // entry 1 green
    EXPECT_EQ(table[8 + 0], 3); // entry 2 blue

    PngPicture grey = pngPicture(3, 1, PNG_COLOR_TYPE_GRAY, 4, { 0x0F, 0x80 });
    const std::string greyPath = writeScratchFile("png", "grey.png", writePng(grey));
    ASSERT_EQ(indexed.load(greyPath.c_str(), 0, 0), 1);
    EXPECT_EQ(*indexed.pixel(0, 0), 0x00);
    EXPECT_EQ(*indexed.pixel(1, 0), 0xFF);
    EXPECT_EQ(*indexed.pixel(2, 0), 0x88);
    EXPECT_EQ(indexed.colorTable()[4 * 0x88], 0x88);
    std::remove(path.c_str());
    std::remove(greyPath.c_str());
}
