/*
 * Implements FCCriticalSection, FCEvent, FCThread and waitAnsweringSentMessages on the Win32
 * kernel objects. The static_asserts tie the header's windows.h-free layouts and constants to the
 * system types. On 32-bit x86 they also pin the sizes and member offsets that other modules read
 * directly. Events and threads keep a nullable handle that each call checks first, and FCThread
 * closes a finished thread's handle before it starts another.
 */
#include <windows.h>

#include <process.h>

#include <cstddef>

#include "foundation/FCSync.h"

// The critical section is used in place through a cast of this storage, so its size and alignment
// must match exactly.
static_assert(sizeof(FCSystemCriticalSection) == sizeof(CRITICAL_SECTION));
static_assert(alignof(FCSystemCriticalSection) == alignof(CRITICAL_SECTION));
static_assert(sizeof(std::atomic<int32_t>) == sizeof(LONG) && alignof(std::atomic<int32_t>) == alignof(LONG));

// Modules compiled against these classes read their members directly.
#if defined(_M_IX86) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(FCCriticalSection) == 32 && offsetof(FCCriticalSection, section) == 4
    && offsetof(FCCriticalSection, waiters) == 28);
// Each class's first member sits at offset 4, after the virtual table pointer; FCEvent is that
// pointer plus its handle, 8 bytes.
static_assert(sizeof(FCEvent) == 8 && offsetof(FCEvent, handle) == 4);
// FCThread is the pointer followed by handle, id, suspended and stackSize, four bytes each, 20
// bytes in all.
static_assert(sizeof(FCThread) == 20 && offsetof(FCThread, handle) == 4 && offsetof(FCThread, id) == 8
    && offsetof(FCThread, suspended) == 12 && offsetof(FCThread, stackSize) == 16);
#pragma GCC diagnostic pop
#endif
// The header repeats these system values so that callers need no windows.h; this check keeps the
// two equal.
static_assert(FCThread::kStillActive == STILL_ACTIVE && FCThread::kCreateSuspended == CREATE_SUSPENDED
    && FCThread::kInfinite == INFINITE);

namespace {

CRITICAL_SECTION* systemSection(FCSystemCriticalSection* section)
{
    return reinterpret_cast<CRITICAL_SECTION*>(section);
}

} // namespace

FCCriticalSection::FCCriticalSection()
    : section()
    , waiters(0)
{
    InitializeCriticalSection(systemSection(&section));
}

FCCriticalSection::~FCCriticalSection()
{
    DeleteCriticalSection(systemSection(&section));
}

void FCCriticalSection::enter()
{
    EnterCriticalSection(systemSection(&section));
}

void FCCriticalSection::leave()
{
    LeaveCriticalSection(systemSection(&section));
}

FCEvent::FCEvent()
    : handle(nullptr)
{
}

FCEvent::~FCEvent()
{
    // Qualified, so that this class's close runs here rather than an override.
    FCEvent::close();
}

int32_t FCEvent::create(int32_t manualReset, int32_t initiallySignalled)
{
    // A second create on an event that already has a handle returns 1 and keeps that event,
    // whatever the new arguments.
    if (!handle)
        handle = CreateEventW(nullptr, manualReset ? TRUE : FALSE, initiallySignalled ? TRUE : FALSE, nullptr);
    return handle ? 1 : 0;
}

int32_t FCEvent::close()
{
    if (!handle)
        return 0;
    BOOL closed = CloseHandle(handle);
    // The handle is forgotten even when CloseHandle fails, so a later close returns 0.
    handle = nullptr;
    return closed ? 1 : 0;
}

int32_t FCEvent::set()
{
    return handle && SetEvent(handle) ? 1 : 0;
}

int32_t FCEvent::reset()
{
    return handle && ResetEvent(handle) ? 1 : 0;
}

int32_t FCEvent::pulse()
{
    return handle && PulseEvent(handle) ? 1 : 0;
}

uint32_t FCEvent::wait(uint32_t timeout)
{
    return handle ? WaitForSingleObject(handle, timeout) : 0;
}

uint32_t waitAnsweringSentMessages(void* handle, uint32_t timeout)
{
    if (!handle)
        return 0;
    // The time left is worked out again on each round; unsigned subtraction keeps the elapsed
    // count right across a GetTickCount wrap.
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (timeout != INFINITE) {
            const DWORD spent = GetTickCount() - start;
            // Past the timeout, left becomes 0: with a timeout of 1000 and 1200 spent, the next
            // wait only polls.
            left = spent >= timeout ? 0 : timeout - spent;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_SENDMESSAGE);
        // Any result other than a sent message arriving (signalled, timed out or failed) is
        // returned to the caller.
        if (result != WAIT_OBJECT_0 + 1)
            return result;
        // Delivers the sent messages only; posted ones stay queued.
        MSG message;
        // The peek runs the waiting sent messages through their window procedures before the loop
        // waits again.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

int32_t FCEvent::signal()
{
    return set();
}

int32_t FCEvent::unsignal()
{
    return reset();
}

FCThread::FCThread()
    : handle(nullptr)
    , id(0)
    , suspended(0)
    , stackSize(0)
{
}

FCThread::~FCThread()
{
    if (handle)
        CloseHandle(handle);
}

void* FCThread::securityAttributes()
{
    return nullptr;
}

int32_t FCThread::start(FCThreadProcedure procedure, void* argument, uint32_t flags)
{
    // A thread that still runs, or a null procedure, starts nothing.
    if (running() || !procedure)
        return 0;
    // A finished thread's handle is closed before a new one replaces it.
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
        id = 0;
    }
    if (flags & kCreateSuspended)
        suspended = 1;
    unsigned threadId = 0;
    // securityAttributes is virtual, so a subclass can supply its own; _beginthreadex returns 0 on
    // failure.
    uintptr_t created = _beginthreadex(securityAttributes(), stackSize, procedure, argument, flags, &threadId);
    if (!created) {
        suspended = 0;
        return 0;
    }
    handle = reinterpret_cast<void*>(created);
    id = threadId;
    return 1;
}

bool FCThread::running() const
{
    DWORD code = 0;
    return handle && GetExitCodeThread(handle, &code) && code == STILL_ACTIVE;
}

uint32_t FCThread::wait(uint32_t timeout)
{
    return running() ? WaitForSingleObject(handle, timeout) : 0;
}

int32_t FCThread::resume()
{
    if (!handle)
        return -1;
    DWORD previous = ResumeThread(handle);
    // A previous count of 0 or 1 means the thread now runs; the failure value becomes -1 through
    // the cast.
    if (previous == 0 || previous == 1)
        suspended = 0;
    return static_cast<int32_t>(previous);
}

void FCThread::terminate()
{
    if (running())
        TerminateThread(handle, 0);
    // The handle is closed whether the thread was ended here or had already finished.
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
    id = 0;
}
