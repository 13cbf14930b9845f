// One run of the text-command executor: the objects of the cursor, what it
// saw at entry, the flags its commands leave for the tail, and the command
// groups, each in a file of its own. Internal to the executor.
#pragma once
#include <string>
#include "editor/engine/EditorQuestions.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextStore.h"
#include "editor/records/CommandIds.h"
#include "editor/records/StatusWindow.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/engine/WindowServices.h"

class TextCommand {
public:
    TextCommand(EditCursor* cur, MainWindow* main, EditBuffer* buf)
        : cur_(cur), main_(main), buf_(buf), wnd_(WindowOf(cur)), view_(ViewOf(cur)) {}

    LONG Run(LONG command);

    // What a command tells the run: go on to the second table and the
    // tail, or end the call now with this result.
    struct Outcome {
        bool end = false;
        LONG result = 1;
    };
    static Outcome Go() { return {}; }
    static Outcome End(LONG result) { return {true, result}; }

private:
    // TextExecutor.cpp: the first table and the tail.
    Outcome FirstTable(LONG command);
    Outcome Switches(LONG command);
    Outcome ShowSetting(LONG command);
    Outcome UndoRedo(LONG command);
    Outcome CaseCommand(LONG command);
    Outcome Jump(LONG command);
    Outcome StripCharacter();
    Outcome Conversion(LONG command);
    Outcome RemoveBlanks(LONG command);
    Outcome Sort(LONG command);
    void Tail();

    // ModeCommands.cpp.
    Outcome ToggleWordWrap();
    Outcome ToggleWrapLines();
    Outcome ToggleSmartWrapLines();
    Outcome ToggleHexEdit();
    Outcome HexToText();
    void TextToHex();
    Outcome ToggleReadOnly();
    void RetitleAndSwitchMenus();
    Outcome ToggleFileLock();
    Outcome TranslateCodepage();
    Outcome AddCodepageEA();
    Outcome ReadBlock();
    Outcome WriteBlock();

    // SearchCommands.cpp.
    Outcome FindOrReplace(bool replace);
    Outcome FindNextOrPrev(bool next);
    Outcome FindCharacter(bool next);
    Outcome ReplaceNextOrAll(bool all);

    // LineCommands.cpp: the second table (text mode).
    Outcome SecondTable(LONG command);
    Outcome ScrollBlock(LONG command);
    Outcome Align(LONG command);
    Outcome Format(LONG command);
    Outcome Collector(LONG command);
    Outcome MarkedLines(LONG command);
    void ToggleLineMark(LONG line);

    // Shared by the groups.
    bool Hex() const { return cur_->Hexedit != 0; }
    bool Draws() const { return view_ && view_->Drawing.load() != 0; }
    bool ViewMode() { return Windows().CheckViewMode(cur_) != 0; }
    bool InEditorWindow() const { return main_->MainWnd < kCollectorSlot; }
    LONG MessageBox(const std::string& title, const std::string& text, LONG buttons);
    // A hint in the status line while GeneralHelp is on.
    void Hint(const std::string& text);
    // The Collector's main window when it is open, else null.
    MainWindow* CollectorMain() const { return MainWindowAt(kCollectorSlot); }
    void NoteLockedMenuItem();

    EditCursor* cur_;
    MainWindow* main_;
    EditBuffer* buf_;
    EditWindow* wnd_;
    TextView* view_;

    // Entry snapshot.
    bool hadBlock_ = false;
    LONG persistent_ = 0;

    // Tail flags.
    bool repaint_ = false;
    bool allViews_ = false;
    bool menuChecks_ = false;
    bool restorePersistent_ = false;
};

// A nested command of the executor.
inline LONG RunNested(EditCursor* cur, LONG command) { return DoTextCommand(cur, command); }

// The menu item of the lock switch.
constexpr USHORT kLockMenuItem = 2164;
