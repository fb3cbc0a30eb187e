/*
 * Without plug-in support, loading empties the DIB and returns false every time.
 */
#include "image/ImagePlugIns.h"

#include "surface/FCDib.h"

bool loadDibThroughPlugIns(FCFile&, FCDib& dib)
{
    dib.destroy();
    return false;
}
