/*
 * Opens, reads, writes and replaces files through fcsystem, showing a Retry/Cancel message box on
 * each failure and throwing a Cannot…Exception when the player cancels. open resolves the path,
 * follows a ".lnk" shortcut and keeps the name, which every later error box and exception shows.
 * commitGeneration rotates a save as "<path>.new" to "<path>.next", then the old file to
 * "<path>.bak", then ".next" to the path. generationToLoad finds the file again after a save that
 * was cut off. The FCPath functions resolve a path and then test, create, delete or rename it.
 */
#include "foundation/FCFile.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/FCPath.h"
#include "foundation/FCPathName.h"
#include "foundation/TextCodePage.h"
#include "foundation/UxMessageBox.h"
#include "foundation/detail/FileSystem.h"

namespace {

// The handle value meaning "no file": the constructor and close set it, and isOpen compares
// against it.
void* const kClosed = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
// For errors 5 and 32, a rename gets up to 10 more tries 50 ms apart (about half a second) before
// the error box appears.
constexpr int kQuietRenameTries = 10;
constexpr uint32_t kQuietRenamePause = 50;
constexpr unsigned kErrorBoxStyle
    = UxMessageBox::kRetryCancel | UxMessageBox::kTaskModal | UxMessageBox::kSetForeground;

// The text shown after the path when a file cannot be opened.
std::string openErrorText(uint32_t error)
{
    // The result follows the file name in askRetry's box; 53 and 67 share a text. Any unlisted
    // code is appended in decimal after "code:", so 1234 ends the text with "code:1234".
    switch (error) {
    case 2:
        return "\x82\xAA\n\x8C\xA9\x95\x74\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; // が\n見付かりません
    case 3:
        return "\x82\xC5\n\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83\x70\x83\x58\x82\xAA\x8C\xA9\x95\x74\x82\xA9\x82"
               "\xE8\x82\xDC\x82\xB9\x82\xF1"; // で\n指定されたパスが見付かりません
    case 5:
        return "\n\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82"
               "\xBD"; // \nアクセスが拒否されました
    case 21:
        return "\n\x83\x68\x83\x89\x83\x43\x83\x75\x82\xCC\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82"
               "\xDC\x82\xB9\x82\xF1"; // \nドライブの準備ができていません
    case 31:
        return "\n\x83\x81\x83\x66\x83\x42\x83\x41\x82\xCD\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xB3\x82"
               "\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x81\x41\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4"
               "\x82"
               "\xA2\x82\xDC\x82\xB9\x82\xF1"; // \nメディアはフォーマットされていないか、準備ができていません
    case 32:
        return "\x82\xCD\n\x91\xBC\x82\xCC\x83\x41\x83\x76\x83\x8A\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xC9\x82"
               "\xE6\x82\xC1\x82\xC4\x8A\x4A\x82\xA9\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // は\n他のアプリケーションによって開かれています
    case 53:
    case 67:
        return "\x83\x6C\x83\x62\x83\x67\x83\x8F\x81\x5B\x83\x4E\x83\x68\x83\x89\x83\x43\x83\x75\x82\xC9\x83\x41\x83"
               "\x4E\x83\x5A\x83\x58\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"; // ネットワークドライブにアクセスできません
    case 2118:
        return "\n\x83\x6C\x83\x62\x83\x67\x83\x8F\x81\x5B\x83\x4E\x83\x68\x83\x89\x83\x43\x83\x75\x82\xC9\x83\x41\x83"
               "\x4E\x83\x5A\x83\x58\x8C\xA0\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; // \nネットワークドライブにアクセス権がありません
    default:
        return "\n\x96\xA2\x92\x6D\x82\xCC\x83\x47\x83\x89\x81\x5B\x82\xC5\x82\xB7 code:" // \n未知のエラーです code:
            + std::to_string(error);
    }
}

// The texts read and write share after the file name; null where they differ.
const char* transferErrorText(uint32_t error)
{
    // Error 5 is not listed because read and write each show their own text for it.
    switch (error) {
    case 21:
        return "\n\x83\x68\x83\x89\x83\x43\x83\x75\x82\xCC\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82"
               "\xDC\x82\xB9\x82\xF1"; // \nドライブの準備ができていません
    case 31:
        return "\n\x83\x81\x83\x66\x83\x42\x83\x41\x82\xCD\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xB3\x82"
               "\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x81\x41\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4"
               "\x82"
               "\xA2\x82\xDC\x82\xB9\x82\xF1"; // \nメディアはフォーマットされていないか、準備ができていません
    case 32:
        return "\x82\xCD\n\x91\xBC\x82\xCC\x83\x41\x83\x76\x83\x8A\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xA9\x82"
               "\xE7\x97\x98\x97\x70\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // は\n他のアプリケーションから利用されています
    case 33:
        return "\x82\xCD\n\x91\xBC\x82\xCC\x83\x76\x83\x8D\x83\x5A\x83\x58\x82\xAA\x83\x74\x83\x40\x83\x43\x83\x8B\x82"
               "\xF0\x83\x8D\x83\x62\x83\x4E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // は\n他のプロセスがファイルをロックしています
    default:
        return nullptr;
    }
}

// The fallback text adds the error code and the handle's value, both in decimal.
std::string readErrorText(uint32_t error, void* handle)
{
    if (error == 5)
        return "\x82\xD6\x82\xCC\n\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xCD\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82"
               "\xB5\x82\xBD\x81\x42"; // への\nアクセスは拒否されました。
    if (const char* text = transferErrorText(error))
        return text;
    return "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n" // 読み込みできません\n
           "Error code : "
        + std::to_string(error) + "\nFile handle : " + std::to_string(reinterpret_cast<uintptr_t>(handle));
}

std::string writeErrorText(uint32_t error)
{
    if (error == 5)
        return "\x82\xCD\n\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x90\xEA\x97\x70\x82\xC5\x8A\x4A\x82\xA9\x82\xEA\x82\xC4\x82"
               "\xA2\x82\xDC\x82\xB7"; // は\n読み込み専用で開かれています
    if (const char* text = transferErrorText(error))
        return text;
    return "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n" // 書き込みできません\n
           "Error code : "
        + std::to_string(error);
}

// Asks Retry or Cancel; true for Retry.
bool askRetry(const FCString& name, const std::string& errorText, const char* caption)
{
    // The name comes first and the error text follows it directly; texts that begin with "\n" put
    // the message on a line of its own.
    std::string text = name.text();
    text += errorText;
    // Any answer other than Retry, including closing the box, counts as Cancel.
    return UxMessageBox::show(nullptr, text.c_str(), caption, kErrorBoxStyle) == UxMessageBox::kIdRetry;
}

} // namespace

FCFile::FCFile()
    : m_handle(kClosed)
    , m_time(0)
    , m_timeFields {}
{
}

FCFile::~FCFile()
{
    close();
}

uint32_t FCFile::open(
    const char* path, uint32_t disposition, uint32_t access, uint32_t share, uint32_t attributes, bool quiet)
{
    // Closes any file already open first, so after a failed open the object is closed and its name
    // is empty.
    close();
    std::string resolved = fcsystem::resolve(path);
    // When the shortcut's target cannot be read, the ".lnk" file itself is opened.
    if (FCPathName::hasExtension(resolved.c_str(), "lnk")) {
        std::string target;
        if (fcsystem::shortcutTarget(resolved.c_str(), target))
            resolved = target;
    }
    // The name is stored before the first try so that the retry box can show it.
    m_name.assign(resolved.c_str(), FCPathName::kBlockSize);
    // Repeats until the open succeeds, a quiet open fails, or the player cancels.
    for (;;) {
        void* handle = kClosed;
        uint32_t error = fcsystem::openFile(m_name.text(), disposition, access, share, attributes, &handle);
        if (error == 0) {
            m_handle = handle;
            return 0;
        }
        // A quiet open never shows a box and returns the nonzero error; 0 always means the file is
        // open.
        if (quiet) {
            m_name.clear();
            return error;
        }
        if (!askRetry(m_name, openErrorText(error), "FCFile - open")) {
            // The exception is built before the name is cleared, while m_name still holds the
            // path.
            CannotOpenException exception("cannot open", m_name.text());
            m_name.clear();
            throw exception;
        }
    }
}

void FCFile::close()
{
    if (m_handle != kClosed) {
        fcsystem::closeFile(m_handle);
        m_handle = kClosed;
    }
    // The name is cleared even when no file was open.
    m_name.clear();
}

bool FCFile::isOpen() const
{
    return m_handle != kClosed;
}

// Returns the byte count reported by readFile, which can be less than count. A closed file also
// returns 0.
uint32_t FCFile::read(void* buffer, uint32_t count)
{
    if (!isOpen())
        return 0;
    for (;;) {
        uint32_t done = 0;
        uint32_t error = fcsystem::readFile(m_handle, buffer, count, &done);
        if (error == 0)
            return done;
        // Retry repeats the whole read of count bytes into the same buffer.
        if (!askRetry(m_name, readErrorText(error, m_handle), "FCFile - read"))
            throw CannotReadException("cannot read", m_name.text());
    }
}

uint32_t FCFile::write(const void* buffer, uint32_t count)
{
    if (!isOpen())
        return 0;
    for (;;) {
        uint32_t done = 0;
        uint32_t error = fcsystem::writeFile(m_handle, buffer, count, &done);
        if (error == 0)
            return done;
        if (!askRetry(m_name, writeErrorText(error), "FCFile - write"))
            throw CannotWriteException("cannot write", m_name.text());
    }
}

// Both paths are resolved once. The target is kept as an FCString because askRetry shows it in the
// box.
void FCFile::replace(const char* source, const char* target)
{
    const std::string from = fcsystem::resolve(source);
    const FCString to(fcsystem::resolve(target).c_str());
    for (;;) {
        uint32_t error = fcsystem::replaceFile(from.c_str(), to.text());
        // A virus scanner or an indexer opens a file just written for a
        // moment: the rename is tried a few more times before the player
        // is asked.
        for (int quietTry = 0; quietTry < kQuietRenameTries && (error == 5 || error == 32); ++quietTry) {
            fcsystem::pause(kQuietRenamePause);
            error = fcsystem::replaceFile(from.c_str(), to.text());
        }
        if (error == 0)
            return;
        // The box and the exception name the target, not the source.
        if (!askRetry(to, writeErrorText(error), "FCFile - write"))
            throw CannotWriteException("cannot write", to.text());
    }
}

namespace {

FCString withSuffix(const char* path, const char* suffix)
{
    FCString name(path);
    name.append(suffix);
    return name;
}

} // namespace

// The caller has written "<path>.new". For "save.dat", the steps are: "save.dat.new" becomes
// "save.dat.next", then the old "save.dat" becomes "save.dat.bak" when keepPrevious is set, then
// "save.dat.next" becomes "save.dat".
void FCFile::commitGeneration(const char* path, bool keepPrevious)
{
    const FCString fresh = withSuffix(path, ".new");
    const FCString next = withSuffix(path, ".next");
    const FCString backup = withSuffix(path, ".bak");
    // A save cut off between its renames left its whole generation as
    // ".next": it takes the name first, to become the backup rather than be
    // replaced by the new file.
    if (!FCPath::exists(path) && FCPath::exists(next.text()) && !FCPath::hasAttributes(next.text(), FCPath::kFolder)
        && FCPath::replaceFile(next.text(), path))
        keepPrevious = true;
    // If this step throws, the existing file and backup have not been touched.
    replace(fresh.text(), next.text());
    // A read-only backup would refuse every later rotation.
    uint32_t attributes = 0;
    // The read-only bit is cleared only when a backup is about to be replaced.
    if (keepPrevious && FCPath::exists(backup.text(), &attributes) && (attributes & FCPath::kReadOnly))
        fcsystem::clearReadOnly(fcsystem::resolve(backup.text()).c_str());
    bool rotated = false;
    try {
        if (keepPrevious)
            replace(path, backup.text());
        // Set only after the backup rename has succeeded, so the catch block moves the file back
        // only when it really was moved.
        rotated = keepPrevious;
        replace(next.text(), path);
    } catch (const Diagnostic&) {
        // Given up: the file the player had goes back to its name, and the
        // new one, never given the name, is no generation to find later.
        if (rotated)
            FCPath::replaceFile(backup.text(), path);
        // Runs whether or not the rotation happened, and the Diagnostic is then thrown on to the
        // caller.
        FCPath::deleteFile(next.text());
        throw;
    }
}

// Returns the path itself when it exists, otherwise ".next" when that exists as a file; when
// neither exists it returns the path anyway, so the caller's own open reports the missing name.
FCString FCFile::generationToLoad(const char* path)
{
    if (FCPath::exists(path))
        return FCString(path);
    const FCString next = withSuffix(path, ".next");
    if (FCPath::exists(next.text()) && !FCPath::hasAttributes(next.text(), FCPath::kFolder))
        return next;
    return FCString(path);
}

int64_t FCFile::seek(uint32_t method, int64_t distance)
{
    // Any method above kFromEnd, or a closed file, gives -1 without calling fcsystem.
    if (!isOpen() || method > kFromEnd)
        return -1;
    return fcsystem::seekFile(m_handle, method, distance);
}

int64_t FCFile::position()
{
    return seek(kFromCurrent, 0);
}

int64_t FCFile::size() const
{
    // Returns -1 for a closed file, so an empty open file (0) can be told apart.
    return isOpen() ? fcsystem::fileSize(m_handle) : -1;
}

bool FCFile::truncate()
{
    return isOpen() && fcsystem::truncateFile(m_handle);
}

bool FCFile::flush()
{
    // Reports failure only as false; commit does the same flush but asks Retry or Cancel.
    return isOpen() && fcsystem::flushFile(m_handle) == 0;
}

bool FCFile::commit()
{
    if (!isOpen())
        return false;
    for (;;) {
        uint32_t error = fcsystem::flushFile(m_handle);
        if (error == 0)
            return true;
        if (!askRetry(m_name, writeErrorText(error), "FCFile - write"))
            throw CannotWriteException("cannot write", m_name.text());
    }
}

const FCString& FCFile::name() const
{
    return m_name;
}

// On a closed file or a failed query, both m_time and m_timeFields are set to zero, so stale
// values from an earlier call never remain.
uint64_t FCFile::getTime(uint32_t which, bool keepUtc)
{
    uint16_t fields[8] = {};
    uint64_t time = 0;
    if (!isOpen() || !fcsystem::fileTime(m_handle, which, keepUtc, time, fields)) {
        time = 0;
        std::memset(fields, 0, sizeof fields);
    }
    m_time = time;
    // Guarantees that the memcpy fills the eight 16-bit fields exactly.
    static_assert(sizeof(TimeFields) == sizeof fields);
    std::memcpy(&m_timeFields, fields, sizeof fields);
    return m_time;
}

namespace FCPath {

bool exists(const char* path, uint32_t* attributes)
{
    uint32_t found = 0;
    if (!fcsystem::attributes(fcsystem::resolve(path).c_str(), found))
        return false;
    if (attributes)
        *attributes = found;
    return true;
}

// True when the path exists and at least one bit of mask is set.
bool hasAttributes(const char* path, uint32_t mask)
{
    uint32_t found = 0;
    return exists(path, &found) && (found & mask) != 0;
}

bool createFolders(const char* path)
{
    // Returns true at once when the whole path is already a folder.
    std::string resolved = fcsystem::resolve(path);
    uint32_t found = 0;
    if (fcsystem::attributes(resolved.c_str(), found) && (found & kFolder))
        return true;
    // The folders to make: each prefix ending before a separator, then the
    // whole path unless it ends in one. A drive ("C:") and the server and
    // share of a network path are never made.
    const char* text = resolved.c_str();
    const char* p = text;
    int skip = 0;
    // For a network path the first two separators, after the server and after the share, are
    // counted off by skip so those parts are never made; for "\\srv\share\a\b" the folders made
    // are "\\srv\share\a" and then the whole path.
    if (text[0] == '\\' && text[1] == '\\') {
        p = text + 2;
        skip = 2;
    }
    std::vector<size_t> prefixes;
    bool endsInSeparator = false;
    for (; *p; ++p) {
        endsInSeparator = false;
        // The byte after a lead byte is skipped, so a trailing byte equal to '\\' is not taken for
        // a separator.
        if (isLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
            ++p;
            continue;
        }
        if (*p != '\\' && *p != fcsystem::kSeparator)
            continue;
        endsInSeparator = true;
        size_t length = static_cast<size_t>(p - text);
        if (skip > 0) {
            --skip;
            continue;
        }
        // Skips the empty prefix of a path starting at the root and a bare drive such as "C:";
        // "C:\games\save" gives "C:\games" and then "C:\games\save".
        if (length == 0 || (length == 2 && text[1] == ':'))
            continue;
        prefixes.push_back(length);
    }
    // A network path with fewer than two separators after its "\\" adds nothing, so the loop below
    // makes no folder and the function returns false.
    if (!endsInSeparator && skip == 0)
        prefixes.push_back(resolved.size());

    // Stops at the first folder it fails to make, leaving any folders made before it in place. The
    // result is that of the last prefix, and it is false when there were no prefixes.
    bool created = false;
    for (size_t length : prefixes) {
        std::string folder(text, length);
        uint32_t attributes = 0;
        if (fcsystem::attributes(folder.c_str(), attributes) && (attributes & kFolder)) {
            created = false;
            continue;
        }
        created = fcsystem::makeFolder(folder.c_str());
        if (!created)
            return false;
    }
    return created;
}

bool deleteFile(const char* path)
{
    return fcsystem::removeFile(fcsystem::resolve(path).c_str());
}

bool replaceFile(const char* source, const char* target)
{
    return fcsystem::replaceFile(fcsystem::resolve(source).c_str(), fcsystem::resolve(target).c_str()) == 0;
}

} // namespace FCPath
