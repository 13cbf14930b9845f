// The window system's Ui. Until the platform's window services are built,
// TARNCORE runs on its headless desk.
#include "Ui.h"

namespace tw {
Ui* PmUi() { return nullptr; }
}  // namespace tw
