#pragma once

#include <windows.h>

#include <cstdio>

// Ends the test program when a step does not finish in its allowance: a hang
// fails the run at once instead of waiting for the suite's timeout. The
// allowance is generous; it bounds a deadlock, it measures nothing.
class Watchdog {
public:
    Watchdog(DWORD milliseconds, const char* what)
        : allowance(milliseconds)
        , step(what)
        , done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        thread = CreateThread(nullptr, 0, &Watchdog::watch, this, 0, nullptr);
    }
    ~Watchdog()
    {
        SetEvent(done);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(done);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI watch(void* parameter)
    {
        auto& self = *static_cast<Watchdog*>(parameter);
        if (WaitForSingleObject(self.done, self.allowance) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "Hang: %s did not finish\n", self.step);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }

    DWORD allowance;
    const char* step;
    HANDLE done;
    HANDLE thread;
};
