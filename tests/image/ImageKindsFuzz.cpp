#include <cstddef>
#include <cstdint>

#include "image/ImageProbe.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/SurfaceLoad.h"
#include "surface/FCDib.h"

// Any bytes through the recogniser and the reader it picks, as the surface
// load would run it from memory: BMP into a DIB and a surface, PNG and JPEG
// through their wrappers (whose header checks refuse stated sizes the file
// cannot justify before anything is allocated), PNG also into a DIB and into
// a surface of a fixed size with alpha, JPEG's header alone too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SurfaceLoad::Picture picture;
    switch (classifyImage(data, size)) {
    case kImageBmp: {
        FCDib dib;
        if (bmpToDib(data, size, dib) && SurfaceLoad::dibAccepted(dib)
            && int64_t(dib.width()) * (dib.height() < 0 ? -int64_t(dib.height()) : dib.height()) <= (1 << 22))
            picture.loadDib(dib);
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
