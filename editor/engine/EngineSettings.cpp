// The process-wide values of the engine.
#include "EngineSettings.h"

LONG TrackedOffset = -1;
LONG TrackedShift = 0;
std::atomic<LONG> FoundTextLength{0};

EngineSettings& Settings() {
    static EngineSettings settings;
    return settings;
}

FindState& Finds() {
    static FindState finds;
    return finds;
}
