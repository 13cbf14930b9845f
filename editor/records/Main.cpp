#include "Main.h"

namespace {
Main* gMain = nullptr;
}

Main* MainObject() { return gMain; }
void SetMainObject(Main* main) { gMain = main; }
