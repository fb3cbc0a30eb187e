#pragma once

#include "foundation/LumivexApi.h"

class FCDib;
class FCFile;

// Reads an image that no built-in reader knows through the image plug-ins
// (Windows; natively there are none and the DIB stays empty). The file
// position is put back.
LUMIVEX_API bool loadDibThroughPlugIns(FCFile& file, FCDib& dib);
