#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "image/SurfaceLoad.h"

class FCDib;
class UxCgSurface;

// A PNG held in memory, read through libpng in two steps: open learns the
// header, read decodes the rows into descriptors the caller made at that
// size. The bytes are borrowed and must outlive the reader.
class LUMIVEX_API UxPNG {
public:
    enum : int32_t { kGrey = 0, kColour = 2, kPalette = 3, kGreyAlpha = 4, kColourAlpha = 6 };
    // Key and text of each text chunk, in file order.
    using TextSink = std::function<void(const char* key, const char* text)>;

    UxPNG();
    UxPNG(const UxPNG&) = delete;
    UxPNG& operator=(const UxPNG&) = delete;
    ~UxPNG();

    // Signature, libpng's structures and the header. False for anything
    // libpng refuses and for a stated size the file's bytes cannot justify.
    bool open(const uint8_t* data, size_t size);
    // The rows into `colour` (which must be the PNG's size), transformed to
    // its format; with a colour format that has an alpha byte and a one-byte
    // `alpha` descriptor of the same size, the PNG's alpha is also split into
    // it. A one-byte colour target gets the PNG's palette (palette images)
    // or the grey ramp. False when the data are corrupt: the rows read so far
    // stay. One read per open.
    bool read(UxCgSurface& colour, UxCgSurface* alpha = nullptr, const TextSink& text = nullptr);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    int32_t bitDepth() const { return m_bitDepth; }
    int32_t colourType() const { return m_colourType; }
    // An alpha channel or a transparency chunk.
    bool hasAlpha() const { return m_hasAlpha; }

private:
    struct Libpng;
    std::unique_ptr<Libpng> m_png;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_bitDepth = 0;
    int32_t m_colourType = 0;
    bool m_hasAlpha = false;
};

namespace PngReader {

enum : uint32_t {
    // Make the target the PNG's size when it differs, with an alpha plane
    // when the PNG has alpha.
    kResize = 0x1,
    // Give a target of the right size without an alpha plane one when the
    // PNG has alpha.
    kAddAlpha = 0x2,
    // Always start from a new picture of the PNG's size (loadStream).
    kRecreate = 0x4,
    // Take no alpha plane from the PNG.
    kNoAlpha = 0x8,
};

// Decodes a whole PNG held in memory into the target as flags say: blue,
// green, red and a zero fourth byte, rows bottom-up; the alpha plane in use
// takes the PNG's alpha (255 where it has none). 1 when the target took the
// picture, 0 when it is left as it was (bad signature, corrupt data, a stated
// size the file cannot justify, or a target of another size without
// kResize).
LUMIVEX_API int32_t decode(const uint8_t* data, size_t size, uint32_t flags, SurfaceLoad::Target& target);

// A PNG as a DIB: 8 bits with the PNG's palette for palette images, with the
// grey ramp for grey ones (alpha dropped), 24 bits for colour. False (DIB
// empty) when it cannot be read.
LUMIVEX_API bool decodeToDib(const uint8_t* data, size_t size, FCDib& dib);

} // namespace PngReader
