// The find and replace operations of the script driver. The edit windows
// get real client windows on the driver's thread, whose procedure routes
// the search threads' messages as the editor's edit windows do, and `wait`
// serves them until the threads have ended. The replace query is the real
// dialog, answered from the script.
//
//   find TEXT [nocase] [words] [back] [block] [full] [all] [add|fill]
//   findnext | findprev
//   replace FIND WITH [all] [block|buffers] [back] [nocase] [words] [full] [answers 1,3,4,2]
//   history find|replace print|delete N|clear
//   abort
//   window [M/]E [FILE]      a new edit window E of main window M with FILE, or back to one
//   wait                     until the searches (and every other worker) have ended
//
// TEXT, FIND and WITH are single words with C escapes, or "quoted" texts.
// Answers: 1 Replace, 3 Skip, 4 Replace All, 2 Cancel; a question beyond
// the list is cancelled.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <sstream>
#include <string>

struct MainWindow;
struct EditWindow;

using DriverOp = std::function<void(std::istringstream&)>;

class FindDriver {
public:
    // Main window 0 with its edit window 0, owned by the driver's world.
    FindDriver(MainWindow& main, EditWindow& window, std::ostream& out);
    ~FindDriver();
    FindDriver(const FindDriver&) = delete;
    FindDriver& operator=(const FindDriver&) = delete;

    // Adds the operations above; `replace OFFSET LENGTH TEXT` stays as
    // `replacerange`, and `print` and `wait` take the searches in.
    void AddOperations(std::map<std::string, DriverOp>& ops);

    // The windows, panes and scripted answers (one driver at a time).
    struct State;

private:
    std::unique_ptr<State> s_;
};
