/*
 * Hands out option records by index through one table pointer, which never becomes null.
 */
#include "editor/records/EditOptions.h"

namespace {
EditOptions gDefaults[kEditOptionsCount];
EditOptions gSpare;
EditOptions* gTable = gDefaults;
}

EditOptions* EditOptionsTable() { return gTable; }
void SetEditOptionsTable(EditOptions* table) { gTable = table ? table : gDefaults; }

EditOptions& EditOptionsAt(LONG index) {
    if (index < 0 || index >= kEditOptionsCount) {
        // Reset each time, so nothing written for one bad index shows up at the next.
        gSpare = EditOptions{};
        return gSpare;
    }
    return gTable[index];
}
