/*
 * Holds the main object's address without owning it, plus a lock built at first use.
 */
#include "editor/records/Main.h"

namespace {
Main* gMain = nullptr;
}

Main* MainObject() { return gMain; }
void SetMainObject(Main* main) { gMain = main; }

std::recursive_mutex& WindowTablesLock() {
    static std::recursive_mutex lock;
    return lock;
}

HPOINTER XHair = 0;
HPOINTER Drag = 0;
