// What both search threads hold while they run and how they report: the
// thread's message queue and a presentation space of the status window,
// released on every way out; the search claim, given back once; the hints
// of the status line. Internal to the find code.
#pragma once
#include <string>
#include "os2/pmwin.h"
#include "editor/records/MainWindow.h"

namespace qp {

class SearchThreadScope {
public:
    // Runs the thread at regular priority, delta -31, and makes its queue
    // and the presentation space of the main window's status window (when
    // the main window has one).
    explicit SearchThreadScope(MainWindow* main);
    ~SearchThreadScope();
    SearchThreadScope(const SearchThreadScope&) = delete;
    SearchThreadScope& operator=(const SearchThreadScope&) = delete;

    // The queue, and the presentation space when a status window exists.
    bool Ok() const { return ok_; }
    // Gives the search claim back (once), before the end is reported.
    void GiveBackClaim();

private:
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HPS hps_ = 0;
    bool initialized_ = false;
    bool ok_ = false;
    bool claimHeld_ = true;
};

// A hint of the status line: longer than 32 characters, cut to 32 and
// followed by "...".
std::string CutHint(const std::string& text);
// Shows the hint in the main window's status line.
void SearchHint(MainWindow* main, const std::string& text);

} // namespace qp
