// The file manager's total of counted threads (AppData), which the window
// thread joins and leaves. TARNCORE rebuilds the total from its thread
// table meanwhile, so each change is one atomic step and the total never
// drops below 0.
#pragma once
#include "tarncore/AppData.h"

namespace connview {

void AddCountedThread(AppData* app);
void RemoveCountedThread(AppData* app);

}  // namespace connview
