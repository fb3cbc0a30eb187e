/*
 * Implements the fcsystem file calls with POSIX descriptors for the native tools, so that FCFile
 * keeps its Windows contract. The descriptor travels in the void* handle, and FCFile's disposition
 * and access values become open flags. Failures come back as Windows error codes through
 * windowsError. Reads and writes retry when a signal cuts them short, and file times become
 * FILETIME ticks and SYSTEMTIME fields. replaceFile also flushes the target's folder, so that the
 * rename itself reaches the disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "foundation/detail/FileSystem.h"

// POSIX files for the native tools. Paths are used as given; sharing modes
// and shortcuts do not exist here.
namespace {

int descriptor(void* handle)
{
    // openFile stored the descriptor in the pointer's bits; the round trip through intptr_t gives
    // back the same int.
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

uint32_t windowsError(int error)
{
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case EEXIST:
        return 80;
    default:
        // Values with no mapping pass through as they are; an errno of 0 becomes 1, so a failure
        // is never read as the success code 0.
        return static_cast<uint32_t>(error ? error : 1);
    }
}

// 100-nanosecond intervals since 1601, the FILETIME clock.
uint64_t toFileTime(const timespec& time, long offsetSeconds)
{
    // Seconds from the 1601 base to the Unix epoch: tv_sec 0 with no offset gives 11644473600 ×
    // 10,000,000 ticks.
    constexpr int64_t kEpochDifference = 11644473600;
    int64_t seconds = static_cast<int64_t>(time.tv_sec) + offsetSeconds + kEpochDifference;
    // Each second is 10,000,000 ticks of 100 ns, and the nanoseconds add their hundreds, so 250 ns
    // adds 2 ticks.
    return static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(time.tv_nsec / 100);
}

} // namespace

namespace fcsystem {

std::string resolve(const char* path)
{
    return path ? path : "";
}

bool shortcutTarget(const char*, std::string&)
{
    return false;
}

uint32_t openFile(const char* path, uint32_t disposition, uint32_t access, uint32_t, uint32_t, void** handle)
{
    // O_CLOEXEC keeps the descriptor out of child processes started later.
    int flags = O_CLOEXEC;
    bool reading = access & 0x80000000u;
    bool writing = access & 0x40000000u;
    // FCFile's Access bits: both set (kReadWrite) give O_RDWR, and no write bit falls to O_RDONLY.
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    // FCFile's Disposition values 1 to 5. kCreateNew fails on an existing file through O_EXCL,
    // kCreateAlways and kTruncateExisting empty the file, and kOpenExisting adds nothing, so a
    // missing file fails.
    switch (disposition) {
    case 1:
        flags |= O_CREAT | O_EXCL;
        break;
    case 2:
        flags |= O_CREAT | O_TRUNC;
        break;
    case 3:
        break;
    case 4:
        flags |= O_CREAT;
        break;
    case 5:
        flags |= O_TRUNC;
        break;
    default:
        return 87; // invalid parameter
    }
    // New files get mode 0666, narrowed by the process umask.
    int fd = ::open(path, flags, 0666);
    if (fd < 0)
        return windowsError(errno);
    struct stat status;
    // open can succeed on a folder; it is closed again and refused with code 5, so only
    // non-folders come back as handles.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return 5;
    }
    *handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
    return 0;
}

void closeFile(void* handle)
{
    ::close(descriptor(handle));
}

uint32_t readFile(void* handle, void* buffer, uint32_t count, uint32_t* done)
{
    // A read cut by a signal (EINTR) is repeated; a short read is a success, with the smaller
    // count in done.
    for (;;) {
        ssize_t read = ::read(descriptor(handle), buffer, count);
        if (read >= 0) {
            *done = static_cast<uint32_t>(read);
            return 0;
        }
        if (errno != EINTR)
            return errno == EBADF ? 5 : windowsError(errno);
    }
}

uint32_t writeFile(void* handle, const void* buffer, uint32_t count, uint32_t* done)
{
    for (;;) {
        ssize_t written = ::write(descriptor(handle), buffer, count);
        if (written >= 0) {
            *done = static_cast<uint32_t>(written);
            return 0;
        }
        if (errno != EINTR)
            return errno == EBADF ? 5 : windowsError(errno);
    }
}

int64_t seekFile(void* handle, uint32_t method, int64_t distance)
{
    static const int kWhence[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    // Guards the kWhence index: FCFile's Seek values 0 to 2 map to SEEK_SET, SEEK_CUR and
    // SEEK_END.
    if (method > 2)
        return -1;
    off_t position = lseek(descriptor(handle), static_cast<off_t>(distance), kWhence[method]);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t fileSize(void* handle)
{
    struct stat status;
    if (fstat(descriptor(handle), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

bool truncateFile(void* handle)
{
    // The current position becomes the new length: at position 100 of a 400-byte file, the file
    // ends at 100.
    off_t position = lseek(descriptor(handle), 0, SEEK_CUR);
    return position >= 0 && ftruncate(descriptor(handle), position) == 0;
}

uint32_t flushFile(void* handle)
{
    // fsync pushes this file's data and metadata only; the folder entry of a rename needs its own
    // flush, as replaceFile does.
    if (fsync(descriptor(handle)) == 0)
        return 0;
    return errno != 0 ? windowsError(errno) : 5;
}

bool fileTime(void* handle, uint32_t which, bool keepUtc, uint64_t& time, uint16_t fields[8])
{
    struct stat status;
    if (which > 2 || fstat(descriptor(handle), &status) != 0)
        return false;
    // POSIX keeps no creation time; the status change time stands in.
    const timespec& chosen = which == 0 ? status.st_mtim : which == 1 ? status.st_ctim : status.st_atim;
    std::tm broken {};
    time_t seconds = chosen.tv_sec;
    // keepUtc picks UTC or the local zone for the broken-down fields, and the local call also
    // supplies the zone's offset.
    if (keepUtc ? !gmtime_r(&seconds, &broken) : !localtime_r(&seconds, &broken))
        return false;
    // tm_gmtoff shifts the ticks to local time, as FileTimeToLocalFileTime does on Windows: at
    // UTC+2 it adds 7200 seconds.
    time = toFileTime(chosen, keepUtc ? 0 : broken.tm_gmtoff);
    // struct tm counts years from 1900 and months from 0, so 1900 and 1 are added to give calendar
    // numbers.
    fields[0] = static_cast<uint16_t>(broken.tm_year + 1900);
    fields[1] = static_cast<uint16_t>(broken.tm_mon + 1);
    fields[2] = static_cast<uint16_t>(broken.tm_wday);
    fields[3] = static_cast<uint16_t>(broken.tm_mday);
    fields[4] = static_cast<uint16_t>(broken.tm_hour);
    fields[5] = static_cast<uint16_t>(broken.tm_min);
    fields[6] = static_cast<uint16_t>(broken.tm_sec);
    // Milliseconds are the nanoseconds cut down: 999,999,999 ns gives 999.
    fields[7] = static_cast<uint16_t>(chosen.tv_nsec / 1000000);
    return true;
}

bool attributes(const char* path, uint32_t& out)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return false;
    // These are the values the Windows side reports: 0x10 for a folder, 0x80 for any other entry,
    // plus 0x01 when this process may not write the path.
    out = S_ISDIR(status.st_mode) ? 0x10u : 0x80u;
    if (access(path, W_OK) != 0)
        out |= 0x01u;
    return true;
}

bool makeFolder(const char* path)
{
    if (mkdir(path, 0777) == 0)
        return true;
    struct stat status;
    // An existing name counts only when it is a folder; a plain file of that name fails.
    return errno == EEXIST && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool removeFile(const char* path)
{
    return unlink(path) == 0;
}

uint32_t replaceFile(const char* source, const char* target)
{
    // rename puts source in target's place in one step; errno is returned as it stands, and EIO
    // when errno is 0.
    if (rename(source, target) != 0)
        return errno != 0 ? static_cast<uint32_t>(errno) : EIO;
    // The rename itself lives in the folder: flush it too, so that the new
    // name survives a crash. A folder that cannot be opened is no failure.
    std::string folder(target);
    size_t slash = folder.find_last_of('/');
    // The folder part of target: "saves/a.sav" gives "saves", "a.sav" gives "." and "/a.sav" gives
    // "/".
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
    return 0;
}

bool clearReadOnly(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && chmod(path, info.st_mode | S_IWUSR) == 0;
}

void pause(uint32_t milliseconds)
{
    // usleep takes microseconds, hence the factor of 1000.
    usleep(milliseconds * 1000u);
}

} // namespace fcsystem
