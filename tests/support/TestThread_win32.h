#pragma once

#include <windows.h>

#include <functional>
#include <utility>

// A thread running a function (this runtime has no std::thread); joined at
// the latest when it goes.
class TestThread {
public:
    explicit TestThread(std::function<void()> body)
        : function(std::move(body))
        , handle(CreateThread(nullptr, 0, run, this, 0, nullptr))
    {
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    ~TestThread() { join(); }
    bool joinable() const { return handle != nullptr; }
    void join()
    {
        if (!handle)
            return;
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
        handle = nullptr;
    }

private:
    static DWORD WINAPI run(void* self)
    {
        static_cast<TestThread*>(self)->function();
        return 0;
    }
    std::function<void()> function;
    HANDLE handle;
};
