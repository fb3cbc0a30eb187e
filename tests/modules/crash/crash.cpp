// A module with a fault in it: its entry writes through a null pointer, as a
// game maker's bug would. The host process crashes; the run that started it
// must fail, whatever exit status Wine gives the crashed process.
#include "Trace.h"
#include "scenario/FCScenario.h"

LUMIVEX_SCENARIO_ENTRY(writeThroughNull)
{
    trace("writing through null");
    // volatile: the compiler may not drop or fold the faulting store.
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    scenario->nextEntry = "";
}
