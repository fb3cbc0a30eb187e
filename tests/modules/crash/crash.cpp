// A module with a fault in it: its entry writes through a null pointer, as a
// game maker's bug would. The host process crashes; the run that started it
// must fail, whatever exit status Wine gives the crashed process.
#include "Trace.h"
#include "scenario/FCScenario.h"

LUMIVEX_SCENARIO_ENTRY(writeThroughNull)
{
    trace("writing through null");
    // Volatile both ways: the compiler may neither know the pointer is null
    // nor drop the store.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    scenario->nextEntry = "";
}
