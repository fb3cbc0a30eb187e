#include "text/GlyphRenderer_win32.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/FCSync.h"
#include "foundation/TextCodePage.h"
#include "foundation/UxMessageBox.h"
#include "sound/DebuggerOutput.h"
#include "surface/FCVSurface.h"
#include "text/GlyphKernels.h"

namespace {

// 以降このエラーを無視しますか？\n
// 無視した場合でもゲームを再起動すれば１度は表示されます。
const char kIgnoreQuestion[]
    = "\x88\xC8\x8D~\x82\xB1\x82\xCC\x83G\x83\x89\x81[\x82\xF0\x96\xB3\x8E\x8B\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81"
      "H\n\x96\xB3\x8E\x8B\x82\xB5\x82\xBD\x8F\xEA\x8D\x87\x82\xC5\x82\xE0\x83Q\x81[\x83\x80\x82\xF0\x8D\xC4\x8B"
      "N\x93\xAE\x82\xB7\x82\xEA\x82\xCE\x82P\x93x\x82\xCD\x95\x5C\x8E\xA6\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81"
      "B";

int32_t characterLength(const char* p, const char* end)
{
    return isLeadByte(static_cast<unsigned char>(*p)) && end - p >= 2 ? 2 : 1;
}

// Game text as wide characters, with the byte offset at which each wide
// character's game character begins (and the total at the end), so that a
// count of wide characters that fit maps back to bytes.
struct WideText {
    std::wstring text;
    std::vector<int32_t> byteAt;
};

// The first span of a line that measuring looks at.
constexpr int32_t kFirstMeasuredSpan = 256;

WideText widen(const char* text, int32_t length)
{
    WideText wide;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const int32_t n = characterLength(p, end);
        wchar_t units[2];
        int made = MultiByteToWideChar(textCodePage(), 0, p, n, units, 2);
        if (made <= 0) {
            units[0] = L'?';
            made = 1;
        }
        for (int i = 0; i < made; ++i) {
            wide.text += units[i];
            wide.byteAt.push_back(int32_t(p - text));
        }
        p += n;
    }
    wide.byteAt.push_back(length);
    return wide;
}

int32_t extentOf(HDC dc, const wchar_t* text, int length)
{
    SIZE size {};
    GetTextExtentPoint32W(dc, text, length, &size);
    return size.cx;
}

int32_t drawPlain(const GlyphTarget& target, int32_t x, int32_t y, const char* text, int32_t length)
{
    const std::wstring wide = toWide(std::string(text, size_t(length)).c_str());
    TextOutW(target.dc, x, y, wide.c_str(), int(wide.size()));
    return x + extentOf(target.dc, wide.c_str(), int(wide.size()));
}

// Glyph bitmaps by font and character. GetGlyphOutlineW rasterises the
// outline on every call (twice a character: the size, then the bitmap), which
// makes a page of text cost many times what GDI's own drawing costs; text
// repeats its characters, so each is rasterised once per font. Entries are
// shared, so a clear while another thread draws frees nothing in use.
struct CachedGlyph {
    GLYPHMETRICS metrics;
    std::vector<uint8_t> coverage;
};

class GlyphCache {
public:
    // What identifies the font selected into the context: its whole
    // description (handles are reused once a font is deleted).
    static std::string fontKey(HDC dc)
    {
        LOGFONTW font {};
        HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
        if (!selected || GetObjectW(selected, sizeof font, &font) != sizeof font)
            return std::string();
        return std::string(reinterpret_cast<const char*>(&font), sizeof font);
    }

    // The glyph's gray-level bitmap and metrics; null when the system cannot
    // give it (nothing is kept then, so the failure is seen every time).
    std::shared_ptr<const CachedGlyph> glyph(const std::string& font, HDC dc, wchar_t character)
    {
        if (!font.empty()) {
            FCLock hold(&lock);
            auto perFont = fonts.find(font);
            if (perFont != fonts.end()) {
                auto found = perFont->second.find(character);
                if (found != perFont->second.end())
                    return found->second;
            }
        }
        auto made = rasterise(dc, character);
        // User-defined characters come from the EUDC font, which the game
        // may change under the same face: never kept.
        const bool userDefined = character >= 0xE000 && character <= 0xF8FF;
        if (made && !font.empty() && !userDefined) {
            FCLock hold(&lock);
            if (++count > kMaxGlyphs) {
                fonts.clear();
                count = 1;
            }
            fonts[font][character] = made;
        }
        return made;
    }

private:
    static constexpr size_t kMaxGlyphs = 8192;

    static std::shared_ptr<const CachedGlyph> rasterise(HDC dc, wchar_t character)
    {
        const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
        auto made = std::make_shared<CachedGlyph>();
        // The bitmap's true size, not the font's widest cell: slanted and
        // oversized glyphs must not outgrow the buffer.
        const DWORD size = GetGlyphOutlineW(dc, character, GGO_GRAY4_BITMAP, &made->metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR)
            return nullptr;
        made->coverage.resize(size);
        if (size
            && GetGlyphOutlineW(dc, character, GGO_GRAY4_BITMAP, &made->metrics, size, made->coverage.data(), &identity)
                == GDI_ERROR)
            return nullptr;
        return made;
    }

    FCCriticalSection lock;
    std::unordered_map<std::string, std::unordered_map<wchar_t, std::shared_ptr<const CachedGlyph>>> fonts;
    size_t count = 0;
};

GlyphCache glyphCache;

int32_t drawPalette(const GlyphTarget& target, int32_t x, int32_t y, const char* text, int32_t length)
{
    const int32_t halfSpace = extentOf(target.dc, L" ", 1);
    const int32_t fullSpace = extentOf(target.dc, L"\x3000", 1);
    OutlineMetrics outline(target.dc);
    if (outline.reportOutlineError(true, target.owner))
        return x;
    const TEXTMETRICW& tm = outline.metrics->otmTextMetrics;

    FCVSurface& surface = *target.surface;
    uint8_t* top = surface.topRow();
    if (!top)
        return x;
    // GDI may still hold drawing into these pixels (an outline pass, a
    // clear): it lands before the glyphs are written, not over them.
    GdiFlush();
    // Rows of the section run bottom-up: the row below the top one is a
    // stride lower in memory.
    const ptrdiff_t stride = -ptrdiff_t(surface.stride());
    const std::string font = GlyphCache::fontKey(target.dc);

    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const int32_t n = characterLength(p, end);
        const uint32_t code = n == 2 ? uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]) : uint8_t(p[0]);
        if (code == 0x20 || code == 0x8140) {
            x += code == 0x20 ? halfSpace : fullSpace;
            p += n;
            continue;
        }
        const std::wstring wide = toWide(std::string(p, size_t(n)).c_str());
        const auto glyph = wide.empty() ? nullptr : glyphCache.glyph(font, target.dc, wide[0]);
        if (!glyph) {
            char notice[96];
            std::snprintf(notice, sizeof(notice), " / error code is %lu", GetLastError());
            debuggerOutput(("error - textOut: <" + std::string(text, size_t(length)) + ">\nuChar is "
                + std::to_string(code) + notice)
                               .c_str());
            break;
        }
        const GLYPHMETRICS& gm = glyph->metrics;
        const size_t size = glyph->coverage.size();
        if (size) {
            const ptrdiff_t rowBytes = ptrdiff_t((gm.gmBlackBoxX + 3) & ~3u);
            const int32_t rows = rowBytes ? int32_t(std::min<size_t>(gm.gmBlackBoxY, size / size_t(rowBytes))) : 0;
            const int32_t left = x + gm.gmptGlyphOrigin.x;
            const int32_t topRow = y + tm.tmAscent - gm.gmptGlyphOrigin.y;
            if (target.outlined)
                GlyphKernels::writeCoverageOutlined(top, stride, surface.width(), surface.height(), left, topRow,
                    glyph->coverage.data(), rowBytes, int32_t(gm.gmBlackBoxX), rows, target.paletteBase);
            else
                GlyphKernels::writeCoverage(top, stride, surface.width(), surface.height(), left, topRow,
                    glyph->coverage.data(), rowBytes, int32_t(gm.gmBlackBoxX), rows, target.paletteBase);
        }
        x += gm.gmCellIncX;
        p += n;
    }
    return x;
}

} // namespace

bool OutlineMetrics::ignoreErrors = false;

OutlineMetrics::OutlineMetrics(HDC dc)
    : metrics(nullptr)
    , status(kSuccess)
    , errorCode(0)
{
    const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size == 0) {
        status = kNoSize;
        errorCode = int32_t(GetLastError());
        return;
    }
    metrics = static_cast<OUTLINETEXTMETRICW*>(operator new(size, std::nothrow));
    if (!metrics) {
        status = kNoMemory;
        errorCode = int32_t(GetLastError());
        return;
    }
    if (GetOutlineTextMetricsW(dc, size, metrics) == 0) {
        status = kNoMetrics;
        errorCode = int32_t(GetLastError());
        operator delete(metrics);
        metrics = nullptr;
    }
}

OutlineMetrics::~OutlineMetrics()
{
    operator delete(metrics);
}

const char* OutlineMetrics::statusText(int32_t status)
{
    switch (status) {
    case kSuccess:
        return "success.";
    case kNoSize:
        return "GetOutLineTextMetrics(hDC, 0, NULL) returned 0.";
    case kNoMemory:
        return "can't malloc OUTLINETEXTMETRIC.";
    case kNoMetrics:
        return "GetOutLineTextMetrics returned 0.";
    default:
        return "unknown error.";
    }
}

bool OutlineMetrics::reportOutlineError(bool show, HWND owner)
{
    if (status == kSuccess)
        return false;
    if (!show || ignoreErrors)
        return true;
    std::string text = std::string(statusText(status)) + "\nerror code: " + std::to_string(errorCode) + " / "
        + std::to_string(status) + "\n" + kIgnoreQuestion;
    if (UxMessageBox::show(owner, text.c_str(), "GetOutlineTextMetrics API", MB_YESNO | MB_TASKMODAL | MB_SETFOREGROUND)
        == IDYES)
        ignoreErrors = true;
    return true;
}

int32_t drawGlyphs(const GlyphTarget& target, int32_t x, int32_t y, const char* text, int32_t length)
{
    if (!text || length <= 0 || !target.dc)
        return x;
    if (target.paletteMode && target.surface)
        return drawPalette(target, x, y, text, length);
    return drawPlain(target, x, y, text, length);
}

int32_t measureFit(HDC dc, const char* text, int32_t length, int32_t maxWidth)
{
    if (!text || length <= 0)
        return 0;
    // Only a span of the text is widened and measured, doubled while all of
    // it fits: a long line costs what fits of it, not its whole length for
    // every piece. Spans end on character boundaries.
    int32_t span = length < kFirstMeasuredSpan ? length : kFirstMeasuredSpan;
    for (;;) {
        if (span < length && span > 1 && characterLength(text + span - 1, text + length) == 2) {
            // The span's last byte may lead a character it cuts: find out
            // from the start, as lead and trail bytes overlap.
            int32_t at = 0;
            while (at + characterLength(text + at, text + length) <= span)
                at += characterLength(text + at, text + length);
            span = at > 0 ? at : span;
        }
        const WideText wide = widen(text, span);
        INT fit = 0;
        SIZE size {};
        if (!GetTextExtentExPointW(dc, wide.text.c_str(), int(wide.text.size()), maxWidth, &fit, nullptr, &size))
            return 0;
        if (fit < 0)
            fit = 0;
        const bool all = size_t(fit) >= wide.text.size();
        if (!all || span == length) {
            if (size_t(fit) >= wide.byteAt.size())
                fit = int(wide.byteAt.size() - 1);
            return wide.byteAt[size_t(fit)];
        }
        span = length - span < span ? length : span * 2;
    }
}

int32_t measureWidth(HDC dc, const char* text, int32_t length)
{
    if (!text || length <= 0)
        return 0;
    const WideText wide = widen(text, length);
    return extentOf(dc, wide.text.c_str(), int(wide.text.size()));
}
