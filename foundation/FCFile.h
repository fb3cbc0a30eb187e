#pragma once

#include <cstdint>

#include "foundation/FCString.h"
#include "foundation/LumivexApi.h"

// A file handle whose open, read and write ask the player Retry or Cancel on
// failure and throw CannotOpenException, CannotReadException or
// CannotWriteException (foundation/Diagnostic.h) on Cancel. Paths are
// resolved as path names (foundation/FCPathName.h); a path with the extension
// "lnk" opens the shortcut's target.
class LUMIVEX_API FCFile {
public:
    // The Windows CreateFile values, so callers need no Windows header.
    enum Disposition : uint32_t {
        kCreateNew = 1,
        kCreateAlways = 2,
        kOpenExisting = 3,
        kOpenAlways = 4,
        kTruncateExisting = 5
    };
    enum Access : uint32_t { kRead = 0x80000000u, kWrite = 0x40000000u, kReadWrite = 0xC0000000u };
    enum Share : uint32_t { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };
    enum Seek : uint32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
    // Which time getTime reads.
    enum Time : uint32_t { kLastWrite = 0, kCreation = 1, kLastAccess = 2 };

    // The SYSTEMTIME layout.
    struct TimeFields {
        uint16_t year;
        uint16_t month;
        uint16_t dayOfWeek;
        uint16_t day;
        uint16_t hour;
        uint16_t minute;
        uint16_t second;
        uint16_t milliseconds;
    };

    FCFile();
    virtual ~FCFile(); // the only virtual slot
    FCFile(const FCFile&) = delete;
    FCFile& operator=(const FCFile&) = delete;

    // 0 on success; quiet: the system error code instead of the Retry/Cancel box.
    uint32_t open(const char* path, uint32_t disposition = kOpenExisting, uint32_t access = kRead,
        uint32_t share = kShareRead, uint32_t attributes = 0x80, bool quiet = false);
    void close();
    bool isOpen() const;
    uint32_t read(void* buffer, uint32_t count); // bytes read (0 at end of file)
    uint32_t write(const void* buffer, uint32_t count); // bytes written
    int64_t seek(uint32_t method, int64_t distance); // new position, -1 when closed or failed
    int64_t position(); // seek(kFromCurrent, 0)
    int64_t size() const; // -1 when closed
    bool truncate(); // end of file at the current position
    // Pushes what was written through to the disk; false when closed or failed.
    bool flush();
    // flush, with a failure asking Retry or Cancel as a failed write does
    // (Cancel throws CannotWriteException); false only when closed.
    bool commit();
    const FCString& name() const;

    // Puts source in target's place in one step (FCPath::replaceFile); a
    // failure asks Retry or Cancel as a failed write does, with target's
    // name, and Cancel throws CannotWriteException.
    static void replace(const char* source, const char* target);

    // Files saved as generations: the new content is written and flushed to
    // path + ".new" by the caller, then commitGeneration gives it the name in
    // three renames: ".new" becomes ".next" (whole and on the disk), path
    // becomes ".bak" when keepPrevious, ".next" becomes path. A crash at any
    // moment leaves path whole, or ".next" whole beside a missing path; a
    // ".new" left by a crash is never taken for a generation, and a path the
    // player removed stays removed. Renames that fail ask Retry or Cancel
    // (replace); after Cancel of the last one the previous file gets its
    // name back and CannotWriteException is thrown. The ".next" of a save
    // cut off earlier, beside a missing path, becomes the backup.
    static void commitGeneration(const char* path, bool keepPrevious);
    // The file a reader of path loads: path when it exists, else the whole
    // ".next" of a save cut off between its renames, else path (missing).
    static FCString generationToLoad(const char* path);

    // Reads a time of the open file (local time unless keepUtc) into both
    // time members and returns it as a FILETIME value; 0 when closed or failed.
    uint64_t getTime(uint32_t which = kLastWrite, bool keepUtc = false);
    uint64_t fileTime() const { return m_time; }
    const TimeFields& timeFields() const { return m_timeFields; }

    // The system handle (HANDLE; natively the descriptor), (void*)-1 when closed.
    void* handle() const { return m_handle; }

private:
    void* m_handle;
    FCString m_name;
    uint64_t m_time;
    TimeFields m_timeFields;
};
