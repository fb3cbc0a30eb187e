#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "foundation/FCFile.h"
#include "image/ImageProbe.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/SurfaceLoad.h"
#include "surface/FCDib.h"

// Any bytes through the recogniser and the reader it picks, as the surface
// load would run it from memory: BMP into a DIB and a surface, PNG and JPEG
// through their wrappers (whose header checks refuse stated sizes the file
// cannot justify before anything is allocated), PNG also into a DIB and into
// a surface of a fixed size with alpha, JPEG's header alone too. A BMP is
// also loaded from a file both ways a surface may take it, rows in place and
// through a DIB, which must agree.
namespace {

void compareBmpLoads(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/lumivex-kinds-fuzz-" + std::to_string(getpid()) + ".bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FCFile file;
    if (file.open(path.c_str(), FCFile::kOpenExisting, FCFile::kRead) != 0)
        return;
    SurfaceLoad::Picture inPlace, dibWay;
    const int32_t tookInPlace = SurfaceLoad::loadStream(file, 0, 0, inPlace);
    file.seek(FCFile::kFromStart, 0);
    FCDib dib;
    loadDibFile(file, 0, dib);
    const int32_t tookDib = dibWay.loadDib(dib);
    const size_t bytes = size_t(inPlace.width()) * size_t(inPlace.height()) * 4;
    if (tookInPlace != tookDib || inPlace.width() != dibWay.width() || inPlace.height() != dibWay.height()
        || (bytes && std::memcmp(inPlace.bits(), dibWay.bits(), bytes) != 0))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SurfaceLoad::Picture picture;
    switch (classifyImage(data, size)) {
    case kImageBmp: {
        FCDib dib;
        if (bmpToDib(data, size, dib) && SurfaceLoad::dibAccepted(dib)
            && int64_t(dib.width()) * (dib.height() < 0 ? -int64_t(dib.height()) : dib.height()) <= (1 << 22))
            picture.loadDib(dib);
        compareBmpLoads(data, size);
        break;
    }
    case kImagePng: {
        PngReader::decode(data, size, PngReader::kRecreate, picture);
        FCDib dib;
        PngReader::decodeToDib(data, size, dib);
        SurfaceLoad::Picture sized;
        ptrdiff_t stride = 0;
        if (sized.create(16, 16) && sized.createAlpha(stride))
            PngReader::decode(data, size, PngReader::kAddAlpha, sized);
        break;
    }
    case kImageJpeg: {
        uint32_t width = 0, height = 0;
        int32_t components = 0;
        JpegReader::readHeader(data, size, width, height, components);
        JpegReader::decode(data, size, picture);
        break;
    }
    default:
        break;
    }
    return 0;
}
