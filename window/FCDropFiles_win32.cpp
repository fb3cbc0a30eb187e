/*
 * Walks the files of one shell drop. attach first releases any earlier drop, then takes the handle
 * and reads the file count and drop point. next hands out each name in turn, converted to the
 * game's code page, in the object's own buffer. finish releases the handle and is also run by each
 * attach and by the destructor.
 */
#include "window/FCDropFiles.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextCodePage.h"
#include "foundation/detail/SystemPathText_win32.h"

FCDropFiles::FCDropFiles()
    : drop(nullptr)
    , count(0)
    , nextIndex(0)
    , fileName {}
    , x(0)
    , y(0)
{
}

FCDropFiles::~FCDropFiles()
{
    finish();
}

void FCDropFiles::attach(HDROP__* newDrop)
{
    finish();
    if (!newDrop)
        return;
    drop = newDrop;
    // A file index of 0xFFFFFFFF asks the drop for its file count rather than a name.
    count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    nextIndex = 0;
    POINT point = {};
    DragQueryPoint(drop, &point);
    x = point.x;
    y = point.y;
}

const char* FCDropFiles::next()
{
    while (drop && nextIndex < count) {
        UINT index = nextIndex++;
        UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::vector<wchar_t> wide(length + 1);
        if (DragQueryFileW(drop, index, wide.data(), length + 1) != length)
            continue;
        // A name the game's code page cannot hold comes by its short form.
        std::string name = fcsystem::systemPathText(wide.data());
        // Names that come back empty, or too long for fileName with its terminator, are skipped.
        // The returned pointer is the member buffer, which the next call overwrites.
        if (name.empty() || name.size() >= sizeof(fileName))
            continue;
        std::memcpy(fileName, name.c_str(), name.size() + 1);
        return fileName;
    }
    return nullptr;
}

void FCDropFiles::finish()
{
    if (drop)
        DragFinish(drop);
    drop = nullptr;
    count = 0;
    nextIndex = 0;
}
