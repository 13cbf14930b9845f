// Choice of the Ui in use.
#include "Ui.h"
#include "UiHeadless.h"
#include <atomic>

namespace tw {
namespace {
std::atomic<Ui*> testUi{nullptr};  // written by tests
}

Ui* PmUi();  // UiPm.cpp: the window system's Ui, or nullptr without one

Ui& UiNow() {
    if (Ui* ui = testUi.load()) return *ui;
    if (Ui* ui = PmUi()) return *ui;
    return Headless();
}

void SetUiForTesting(Ui* ui) { testUi = ui; }

}  // namespace tw
