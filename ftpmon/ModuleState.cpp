#include "ftpmon/ModuleState.h"
#include "os2/doscalls.h"
#include <mutex>

namespace connview {

namespace {
// Not a static object: the module's last steps (HandleBlock.cpp) still read
// it after the statics made later are gone; they release it themselves.
ModuleState* state = nullptr;
std::once_flag made;
}  // namespace

ModuleState& State() {
    std::call_once(made, [] {
        state = new ModuleState;
        DosCreateEventSem(nullptr, &state->setupEvent, 0, FALSE);
        DosCreateEventSem(nullptr, &state->endedEvent, 0, TRUE);
    });
    return *state;
}

void ReleaseState() {
    if (!state) return;
    if (state->setupEvent) DosCloseEventSem(state->setupEvent);
    if (state->endedEvent) DosCloseEventSem(state->endedEvent);
    delete state;
    state = nullptr;
}

}  // namespace connview
