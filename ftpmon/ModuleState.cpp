#include "ModuleState.h"
#include "os2/doscalls.h"

namespace connview {

ModuleState& State() {
    // Never destroyed: the module's last steps (HandleBlock.cpp) still read it.
    static ModuleState* state = [] {
        auto* s = new ModuleState;
        DosCreateEventSem(nullptr, &s->setupEvent, 0, FALSE);
        DosCreateEventSem(nullptr, &s->endedEvent, 0, TRUE);
        return s;
    }();
    return *state;
}

}  // namespace connview
