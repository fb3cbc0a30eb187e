#pragma once

#include <atomic>
#include <cstddef>

// Measures the memory a piece of code asks for, through the address
// sanitizer's allocation hooks (the native build): the largest single block
// and the peak of the bytes held, from the moment the measure starts. Other
// builds have no hook; `available()` says so and tests skip.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVEX_ALLOCATION_HOOK 1
#endif
#endif
#if !defined(LUMIVEX_ALLOCATION_HOOK) && defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_ALLOCATION_HOOK 1
#endif

#if defined(LUMIVEX_ALLOCATION_HOOK)
#include <sanitizer/allocator_interface.h>
#endif

class AllocationPeak {
public:
    AllocationPeak()
    {
#if defined(LUMIVEX_ALLOCATION_HOOK)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
        (void)installed;
        baseline() = __sanitizer_get_current_allocated_bytes();
        largest() = 0;
        peak() = baseline();
        measuring() = true;
#endif
    }
    ~AllocationPeak()
    {
        measuring() = false;
    }
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    static bool available()
    {
#if defined(LUMIVEX_ALLOCATION_HOOK)
        return true;
#else
        return false;
#endif
    }
    // The largest block asked for, and the most bytes held above the
    // measure's start.
    size_t largestBlock() const
    {
        return largest();
    }
    size_t peakGrowth() const
    {
        return peak() > baseline() ? peak() - baseline() : 0;
    }

private:
    static std::atomic<size_t>& largest()
    {
        static std::atomic<size_t> value { 0 };
        return value;
    }
    static std::atomic<size_t>& peak()
    {
        static std::atomic<size_t> value { 0 };
        return value;
    }
    static size_t& baseline()
    {
        static size_t value = 0;
        return value;
    }
    static std::atomic<bool>& measuring()
    {
        static std::atomic<bool> value { false };
        return value;
    }
#if defined(LUMIVEX_ALLOCATION_HOOK)
    static void onAllocate(const volatile void*, size_t size)
    {
        if (!measuring())
            return;
        size_t seen = largest();
        while (size > seen && !largest().compare_exchange_weak(seen, size)) { }
        // The block is counted after the hook, so it is added here.
        const size_t held = __sanitizer_get_current_allocated_bytes() + size;
        size_t high = peak();
        while (held > high && !peak().compare_exchange_weak(high, held)) { }
    }
    static void onFree(const volatile void*)
    {
    }
#endif
};
