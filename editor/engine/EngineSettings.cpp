// The process-wide values of the engine.
#include "editor/engine/EngineSettings.h"

// The offset -1 lies outside the text, so nothing is tracked at the start.
LONG TrackedOffset = -1;
LONG TrackedShift = 0;
std::atomic<LONG> FoundTextLength{0};

// A static inside the function is built on the first call, so other static initialisers can call
// it early.
EngineSettings& Settings() {
    static EngineSettings settings;
    return settings;
}

// Atomics cannot be copied as a whole, so each value is loaded and stored on its own.
FindState& FindState::operator=(const FindState& o) {
    PatternLen = o.PatternLen.load();
    SelectionFinds = o.SelectionFinds.load();
    LastSearchKind = o.LastSearchKind.load();
    FoundCount = o.FoundCount.load();
    SearchAbort = o.SearchAbort.load();
    TargetMain = o.TargetMain.load();
    TargetEdit = o.TargetEdit.load();
    TargetBuffer = o.TargetBuffer.load();
    ReplaceQueryWnd = o.ReplaceQueryWnd.load();
    QueryAnswer = o.QueryAnswer.load();
    return *this;
}

FindState& Finds() {
    static FindState finds;
    return finds;
}
