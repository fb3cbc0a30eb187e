#pragma once

#include <cstdint>

#include "foundation/FCString.h"
#include "foundation/LumivexApi.h"
#include "scenario/FCDll.h"

class FCDib;
class FCFile;

// Image plug-ins ("*.spi" import filters) in the program's folder and in
// the folder the plug-in registry key names. Each plug-in is loaded, asked
// whether it takes the image and, if so, to decode it into two local-memory
// handles (bitmap information and bits); it is unloaded after each try.
// Windows only.
class LUMIVEX_API FCSusiePlugIn {
public:
    FCSusiePlugIn();
    FCSusiePlugIn(const FCSusiePlugIn&) = delete;
    FCSusiePlugIn& operator=(const FCSusiePlugIn&) = delete;
    virtual ~FCSusiePlugIn();

    // The image of the open file through the first plug-in that decodes it;
    // false (DIB empty) when none does. The file position is put back.
    bool load(FCFile& file, FCDib& dib);

    const FCString& programPattern() const { return m_programPattern; }
    const FCString& registryPattern() const { return m_registryPattern; }

private:
    bool tryPattern(const FCString& pattern, FCFile& file, const uint8_t* head, FCDib& dib);
    bool tryModule(const FCString& path, FCFile& file, const uint8_t* head, FCDib& dib);
    void releaseHandles();

    FCDll m_module; // the plug-in being tried
    FCString m_programPattern;
    FCString m_registryPattern;
    void* m_infoHandle; // HLOCAL: BITMAPINFO
    void* m_bitsHandle; // HLOCAL: pixel bits
};
