/*
 * Builds PNG files in memory for the image tests. A PngPicture holds the header fields, the packed
 * rows and optional palette, transparency and text chunks; pngPicture fills only the required
 * fields. writePng sets every chunk on libpng's info struct, writes the header, then the rows one
 * at a time, and collects the bytes in a vector.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <utility>
#include <vector>

// Small PNG files for the image tests, written through libpng.
struct PngPicture {
    int32_t width;
    int32_t height;
    int colourType; // PNG_COLOR_TYPE_*
    int bitDepth;
    // Rows top-down, packed as libpng takes them for this type and depth.
    std::vector<uint8_t> rows;
    // Palette images: entries of red, green, blue.
    std::vector<png_color> palette;
    // A transparency chunk: alpha per palette entry, or the one grey or colour value.
    std::vector<png_byte> paletteAlpha;
    // When true, the transparent value is written as the tRNS chunk; this is checked apart from
    // paletteAlpha.
    bool transparentValue = false;
    png_color_16 transparent {};
    std::vector<std::pair<const char*, const char*>> texts;
};

inline PngPicture pngPicture(int32_t width, int32_t height, int colourType, int bitDepth, std::vector<uint8_t> rows)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.bitDepth = bitDepth;
    picture.rows = std::move(rows);
    return picture;
}

inline std::vector<uint8_t> writePng(const PngPicture& picture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng calls this lambda with each run of encoded bytes; the io pointer is the output
    // vector, so the bytes are appended in the order they are written.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth, picture.colourType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    if (picture.transparentValue)
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&picture.transparent));
    std::vector<png_text> texts;
    for (const auto& [key, text] : picture.texts) {
        png_text t {};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        // The key and text point into the caller's strings; png_text takes char*, so the const is
        // cast away.
        t.key = const_cast<char*>(key);
        t.text = const_cast<char*>(text);
        texts.push_back(t);
    }
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
    // Palette, transparency and text must be set before this call, which writes the header and
    // those chunks.
    png_write_info(png, info);
    // Each row is an equal share of the buffer: a 4x2 8-bit grey picture with 8 bytes gives rows
    // of 4 bytes.
    const size_t rowBytes = picture.rows.size() / size_t(picture.height);
    for (int32_t y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.rows.data() + size_t(y) * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
