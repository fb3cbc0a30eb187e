#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Runs the messages waiting for this thread's windows.
inline void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Starts a program of the X server's side (Wine runs it as a Unix process),
// waiting up to 10 s for it to end unless told not to; false when it could
// not start.
inline bool runUnixProgram(const std::wstring& commandLine, bool wait = true)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (wait)
        WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// xdotool's command line with these arguments.
inline std::wstring xdotool(const std::wstring& arguments)
{
    return L"Z:\\usr\\bin\\xdotool " + arguments;
}

// The slot number of a virtual function, counted as scenario modules count
// them: the destructor is slot 0 (the compiler gives it two table entries,
// the complete and the deleting destructor) and the first declared virtual
// after it is slot 1. A pointer to a virtual member holds one plus the byte
// offset of its table entry.
template <typename Member> int slotOf(Member member)
{
    struct Representation {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(Member) == sizeof(Representation));
    std::memcpy(&representation, &member, sizeof(representation));
    if (!(representation.pointer & 1))
        return -1;
    return static_cast<int>((representation.pointer - 1) / sizeof(void*)) - 1;
}
