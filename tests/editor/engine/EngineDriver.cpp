// The script driver of the engine. Text arguments are the rest of the line
// with C escapes (\n \r \t \\ \xNN).
#include "tests/editor/engine/EngineDriver.h"
#include "tests/editor/engine/EditorWorld.h"
#include "tests/editor/engine/DriverText.h"
#include "tests/editor/engine/FindDriver.h"
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/BusyState.h"
#include "editor/startup/CommandTable.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/exec/Macro.h"
#include "editor/engine/Memory.h"
#include "tests/editor/engine/ScriptedDialogs.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/LineMarks.h"
#include "tests/editor/engine/RecordingWindowServices.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "editor/engine/save/Autosave.h"
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/save/FileNames.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/records/Main.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/save/SaveFile.h"
#include "tests/editor/engine/ScriptedQuestions.h"
#include "editor/engine/sort/Sort.h"
#include "editor/engine/format/ViewWrap.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"
#include "tarncore/EaAccess.h"

namespace {

// The world the script works in: main window 0, edit window 0, buffer 0,
// with both executors and dialogs that answer from the script.
struct World : EditorWorld {
    // A made-up handle: no window stands behind it, and the recording services are told that it is
    // alive.
    static constexpr HWND kClient = 100;
    RecordingWindowServices services;
    ScriptedDialogs dialogs;
    ScriptedQuestions questions;

    World() : EditorWorld(25, 80) {
        // The last argument 0 keeps a TW_DISPLAY that is already set in the environment; headless
        // is just the default.
        setenv("TW_DISPLAY", "headless", 0);
        qp::InstallReflowHooks();
        // The base class enters the objects in the tables but does not set these counts.
        main.EWndCount = main.BufCount = 1;
        window.EBuf = view.EBuf = 0;
        // The client size has to agree with the rows and columns of the view: 25 * 14 = 350 and 80
        // * 8 = 640 pixels.
        window.ClientCy = 25 * view.CellCy;
        window.ClientCx = 80 * view.CellCx;
        window.hWndClient = kClient;
        services.SetWindowAlive(kClient, true);
        // The engine gets pointers to members of this object, so the destructor has to take them
        // back before the members go.
        SetWindowServices(&services);
        SetEditorDialogs(&dialogs);
        quillpad::EditorSettings() = quillpad::DefaultSettings(false);
        // Changed before ApplyEditorSettings, which passes the record on to the engine. A script
        // that wants backup files turns them on itself.
        quillpad::EditorSettings().SaveBak = 0;
        ApplyEditorSettings();
        ResetMacro();
        // The text comes first: the cursor and the line tags belong to the buffer's current text.
        // Load keeps the same order.
        ResetBufferText(&buffer);
        ResetEditCursor(&cursor);
        AllocLineTags(&buffer);
    }
    ~World() {
        StopMacroReplay(nullptr);
        ResetMacro();
        SetEditorDialogs(nullptr);
        // Workers may still use the buffer and the window services. They get up to ten minutes to
        // end before the file is closed and the services are taken away.
        qp::WaitForWorkers(600000);
        if (buffer.hFile) DosClose(buffer.hFile);
        SetWindowServices(nullptr);
        // The view was allocated by `hex on` and belongs to this world. The table entry is cleared
        // so that it does not point to freed memory.
        delete main.HexViews[0];
        main.HexViews[0] = nullptr;
        qp::Release(cursor.ColumnData);
    }
    // Needs a view in the table. The `hex` operation sees to that by refusing everything but `on`
    // while there is none.
    HexView& Hex() { return *main.HexViews[0]; }

    void Load(const std::string& bytes) {
        FillBufferText(&buffer, bytes.data(), static_cast<LONG>(bytes.size()));
        ResetEditCursor(&cursor);
        AllocLineTags(&buffer);
        // Filling the buffer is not an edit of the script's, so the text counts as unmodified from
        // here on.
        buffer.Modified = 0;
    }

    std::string Text() {
        // Sized before the copy, because CopyTextOut writes straight into the string's memory.
        std::string s(static_cast<size_t>(buffer.TextLen), '\0');
        CopyTextOut(&buffer, 0, buffer.TextLen, s.data());
        return s;
    }

    // The offset of a column of a line, the cursor left where it was.
    LONG OffsetAt(LONG line, LONG column) {
        // The move below uses the real cursor, since ColumnToOffset works on it. The slot that
        // SavePosition returns is what brings the old position back.
        LONG slot = SavePosition(&cursor, 10);
        GoToLine(&cursor, line, 0);
        cursor.CursorColumn = column;
        ColumnToOffset(&cursor, kSnapColumn);
        LONG offset = cursor.CursorOffset;
        RestorePosition(&cursor, slot, 0);
        return offset;
    }

    // Runs the replay's messages as the edit window's client would.
    bool Replay() {
        // There is no message loop here, so Pump hands the posted messages to this handler until
        // the replay has stopped. The result is false when it did not end, which `macro play`
        // reports as an error.
        return services.Pump(
            [&](const RecordingWindowServices::Posted& p) {
                if (p.msg == kMacroStepMessage) RunMacroStep(&cursor, p.mp1);
                else if (p.msg == kMacroEndMessage) EndMacroReplay(&cursor);
            },
            [] { return !MacroReplayRunning(); });
    }

    // Writes the whole state in a fixed form, for comparing a script's output. What was recorded
    // along the way (hints, status texts, boxes, dialogs, beeps) is shown once and then forgotten.
    void Print(std::ostream& out) {
        out << "text: \"" << Escape(Text()) << "\"\n";
        out << "length: " << buffer.TextLen << " lines: " << buffer.Lines << " modified: " << buffer.Modified
            << "\n";
        out << "cursor: offset " << cursor.CursorOffset << " line " << cursor.CursorLine << " column "
            << cursor.CursorColumn << " linestart " << cursor.LineStart << " top " << cursor.TopOffset << "/"
            << cursor.TopLine << " hscroll " << cursor.HScroll << "\n";
        out << "block: " << cursor.BlockBegin.offset << "/" << cursor.BlockBegin.line << "/"
            << cursor.BlockBegin.column << " - " << cursor.BlockEnd.offset << "/" << cursor.BlockEnd.line << "/"
            << cursor.BlockEnd.column << "\n";
        out << "blocks:";
        // Follows the chain of text blocks by index until a negative one and prints the bytes used
        // in each, which shows how edits split and fill them.
        for (LONG k = FirstTextList(&buffer); k >= 0; k = buffer.TextLists[k].next)
            out << " " << buffer.TextLists[k].used;
        out << "\nmarks:";
        // Marks are indexed by line number, and lines count from 1, so entry 0 is passed over.
        for (LONG i = 1; i < MarkEntries(&buffer); ++i)
            if (IsLineMarked(&buffer, i)) out << " " << i;
        out << " (count " << cursor.MarkedCount << ")\n";
        out << "undo: head " << buffer.UndoHead << " tail " << buffer.UndoTail << " last " << buffer.UndoLast
            << " full " << buffer.UndoFull << " can-undo " << CanUndo(&buffer) << " can-redo " << CanRedo(&buffer)
            << "\n";
        if (cursor.Hexedit && main.HexViews[0]) out << "hex: top " << Hex().TopOffset << " rows " << Hex().Rows << "\n";
        EditOptions& o = OptionsOf(&cursor);
        out << "mode: " << (buffer.ReadOnly ? "view" : "edit") << (cursor.Hexedit ? " hex" : " text")
            << (o.ColumnBlocking ? " column" : " line") << (o.PersistentBlocking ? " persistent" : "")
            << (o.InsertMode ? " insert" : " overwrite") << (buffer.Locked ? " locked" : "") << " macro "
            << MacroFieldText(&cursor) << "\n";
        for (const std::string& h : services.hints) out << "hint: " << h << "\n";
        for (const std::string& t : services.statusTexts) out << "status: " << t << "\n";
        for (const std::string& b : services.boxes) out << "box: " << Escape(b) << "\n";
        for (const std::string& d : dialogs.asked) out << "dialog: " << Escape(d) << "\n";
        if (services.beeps) out << "beeps: " << services.beeps << "\n";
        // Cleared so that the next print shows only what happened after this one. The questions
        // asked are kept; `questions` prints and clears those.
        services.hints.clear();
        services.statusTexts.clear();
        services.boxes.clear();
        services.beeps = 0;
        dialogs.asked.clear();
    }
};

// A missing or malformed number throws, and the script loop turns that into an error line with the
// line's number.
LONG Num(std::istringstream& in) {
    long v = 0;
    if (!(in >> v)) throw std::invalid_argument("number expected");
    return static_cast<LONG>(v);
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    // One blank separates the text from what is before it, and any further blanks belong to the
    // text: `insert 0   x` inserts two blanks and an x.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return Unescape(rest);
}

} // namespace

using Op = std::function<void(std::istringstream&)>;

// Reads the next blank-separated word and throws when the line has no more, like Num for numbers.
std::string Word(std::istringstream& in) {
    std::string word;
    if (!(in >> word)) throw std::invalid_argument("word expected");
    return word;
}

// The EA names of a file, as the EA exports list them.
std::string EaNamesOf(const std::string& path) {
    std::string names;
    PFEA2LIST list = GetFileEA(path.c_str());
    if (!list) return names;
    // The list starts with its own length in four bytes, and the first entry follows it.
    const char* p = reinterpret_cast<const char*>(list) + 4;
    for (;;) {
        const FEA2* fea = reinterpret_cast<const FEA2*>(p);
        names += (names.empty() ? "" : " ") + std::string(fea->szName, fea->cbName);
        // The offset to the next entry counts from the start of the current one, and zero marks
        // the last entry.
        if (!fea->oNextEntryOffset) break;
        p += fea->oNextEntryOffset;
    }
    FreeFileEA(list);
    return names;
}

// Files, settings, wrap, reflow, conversions and sort.
void AddFileOperations(std::map<std::string, Op>& ops, World& w, std::ostream& out) {
    // Runs after the text operations are in the map, because it saves some of those entries and
    // puts forms of its own in front of them.
    EditCursor* c = &w.cursor;
    EditBuffer* b = &w.buffer;
    // Turns a script word into the engine's answer code. A misspelt word is an error, not a
    // default answer.
    auto answer = [](const std::string& word) -> LONG {
        if (word == "yes") return kAnswerYes;
        if (word == "no") return kAnswerNo;
        if (word == "cancel") return kAnswerCancel;
        if (word == "ok") return kAnswerOk;
        throw std::invalid_argument("unknown answer " + word);
    };
    ops["open"] = [&w, c, b](std::istringstream& in) {
        std::string name = Rest(in);
        // The old text and cursor go before the load, so after a failed one the old text is not
        // there any more.
        ResetBufferText(b);
        ResetEditCursor(c);
        qp::LoadOptions options;
        options.autoLock = Settings().AutoLock != 0;
        LONG rc = qp::LoadFile(b, name, options);
        if (rc != qp::LoadOk) throw std::invalid_argument("cannot load " + name + " (" + std::to_string(rc) + ")");
        // Done after the load, when the lines of the new text are known.
        AllocLineTags(b);
        b->Modified = 0;
        (void)w;
    };
    ops["save"] = [&out, b](std::istringstream& in) {
        std::string name = Rest(in);
        // Without a name the text goes to the buffer's own file name. The result of SaveFile is
        // printed as it is, so a failure is output and not a script error.
        out << "save: " << qp::SaveFile(b, name.empty() ? std::string(b->FileName) : name, 0) << "\n";
    };
    ops["autosave"] = [&out, &w, b](auto&) {
        // Turned on here whatever the script set before, and left on afterwards.
        Settings().AutoSave = 1;
        // A name is made only while the buffer has none, so repeated calls keep writing to the
        // same file. If none can be made, the operation prints 0 and stops.
        if (!b->AutosaveName[0] && !qp::MakeAutosaveName(b, 0, b->FileName)) {
            out << "autosave: 0\n";
            return;
        }
        // Calls the message's handler directly, so a script does not have to wait for the autosave
        // time to pass.
        qp::HandleAutosaveMessage(&w.main, 0);
        out << "autosave: " << b->AutosaveName << "\n";
    };
    // "block", "setting" and "answer" also have the text commands' forms
    // (block stream|column ..., the settings record, dialog answers): those
    // go on to the forms registered before.
    auto either = [](Op theirs, Op mine, std::function<bool(const std::string&)> isTheirs) -> Op {
        // Looking at the first word uses it up, so the chosen form gets a fresh stream over the
        // whole rest of the line. The operations are captured by value, because the map entries
        // they came from are replaced.
        return [theirs, mine, isTheirs](std::istringstream& in) {
            std::string rest;
            std::getline(in, rest);
            std::istringstream peek(rest), again(rest);
            std::string first;
            peek >> first;
            if (isTheirs(first)) theirs(again);
            else mine(again);
        };
    };
    // These are copies of the forms registered earlier. They have to be taken before the
    // assignments below overwrite the entries.
    Op mineBlock = ops["block"], mineSetting = ops["setting"], mineAnswer = ops["answer"];
    ops["setting"] = [b, &w](std::istringstream& in) {
        std::string name = Word(in);
        LONG v = Num(in);
        EngineSettings& s = Settings();
        // Maps script names to where each value lives, which is not always the engine settings:
        // RightMargin belongs to the buffer and ColumnBlocking to the window. WrapIndent goes to
        // SmartWrap.
        std::map<std::string, LONG*> fields = {
            {"SaveBak", &s.SaveBak}, {"AutoSave", &s.AutoSave}, {"AutoSaveTime", &s.AutoSaveTime},
            {"DiscardCmdEAs", &s.DiscardCmdEAs}, {"AutoLock", &s.AutoLock}, {"WrapIndent", &s.SmartWrap},
            {"SortCaseSensitive", &s.SortCaseSensitive}, {"SortAscending", &s.SortAscending},
            {"TabSize", &s.TabSize}, {"MaxLineLen", &s.MaxLineLen}, {"UndoMaxSize", &s.UndoMaxSize},
            {"FillWithTabs", &s.FillWithTabs}, {"RightMargin", &b->WrapColumn},
            {"ColumnBlocking", &OptionsOf(&w.window).ColumnBlocking},
        };
        // These fields are bool and not LONG, so they need a map of their own and take any value
        // but zero as true.
        std::map<std::string, bool*> flags = {{"WordWrap", &b->WordWrap}, {"ReadOnly", &b->ReadOnly}};
        // The field is a single byte and cannot stand in the map of LONG pointers.
        if (name == "LineEndMode") {
            s.LineEndMode = static_cast<BYTE>(v);
            return;
        }
        if (auto flag = flags.find(name); flag != flags.end()) {
            *flag->second = v != 0;
            return;
        }
        auto it = fields.find(name);
        if (it == fields.end()) throw std::invalid_argument("unknown setting " + name);
        *it->second = v;
    };
    ops["block"] = [c, b](std::istringstream& in) {
        LONG from = Num(in), to = Num(in);
        // Offsets beyond the text are cut to its end. Moving the cursor is what finds the line and
        // column of each end, and it stays at the second one.
        GoToOffset(c, std::min(from, b->TextLen), 0, 1);
        c->BlockBegin = {c->CursorColumn, c->CursorLine, c->CursorOffset};
        GoToOffset(c, std::min(to, b->TextLen), 0, 1);
        c->BlockEnd = {c->CursorColumn, c->CursorLine, c->CursorOffset};
    };
    ops["wrap"] = [&out, &w, c, b](std::istringstream& in) {
        std::string how = Word(in);
        if (how == "view") {
            // The buffer is switched to wrapped view before the wrap of the view starts.
            b->ViewWrap = 1;
            out << "wrap: " << qp::StartLineWrap(&w.view, 0) << "\n";
        } else if (how == "off") {
            // The running wrap is stopped before the lines are joined again, so that the two do
            // not work on the same lines, and the flags are cleared last.
            qp::StopLineWrap(b, 0, 10000);
            qp::UnwrapLines(c, b->Lines);
            b->ViewWrap = b->Wrapped = 0;
        } else {
            throw std::invalid_argument("wrap view|off");
        }
    };
    ops["reflow"] = [&out, c](std::istringstream& in) {
        std::string how = Word(in);
        LONG result;
        // `para` and `column` do their work in the call. `all` and `breaks` start a thread and
        // print the result of starting it, so a script has to `wait` before it looks at the text.
        if (how == "para") result = qp::ReflowParagraph(c, 0, 0);
        else if (how == "column") result = qp::ReflowColumnParagraph(c, 0, 0);
        else if (how == "all") result = qp::StartReflowThread(c);
        else if (how == "breaks") result = qp::StartAddParagraphBreaksThread(c);
        else throw std::invalid_argument("reflow para|column|all|breaks");
        out << "reflow: " << result << "\n";
    };
    ops["convert"] = [&out, c](std::istringstream& in) {
        std::string how = Word(in);
        BOOL result;
        // Each of these starts a thread, so the printed result tells about the start. The last
        // argument picks the direction: 0 for spaces and 1 for tabs, or 1 for \r\n and 2 for \n.
        if (how == "spaces") result = qp::StartBlockWhitespaceThread(c, 0);
        else if (how == "tabs") result = qp::StartBlockWhitespaceThread(c, 1);
        else if (how == "crlf") result = qp::StartConvertLineEndsThread(c, 1);
        else if (how == "lf") result = qp::StartConvertLineEndsThread(c, 2);
        else throw std::invalid_argument("convert spaces|tabs|crlf|lf");
        out << "convert: " << result << "\n";
    };
    ops["translate"] = [&out, c](std::istringstream& in) {
        LONG source = Num(in), target = Num(in);
        // The request record is shared, so all four fields are written anew for each call and
        // nothing is left over from the one before.
        qp::TranslateRequest& request = qp::TranslateRequestRecord();
        request = {static_cast<int32_t>(c->eWnd), static_cast<int32_t>(c->mWnd), static_cast<int32_t>(source),
                   static_cast<int32_t>(target)};
        out << "translate: " << qp::StartTranslateCodepageThread(request) << "\n";
    };
    ops["sort"] = [&out, c](std::istringstream& in) {
        // Both settings are put back for each sort, so neither an earlier `sort desc` nor a
        // `setting` line has an effect on this one.
        Settings().SortAscending = 1;
        Settings().SortCaseSensitive = 1;
        std::string word;
        while (in >> word) {
            if (word == "desc") Settings().SortAscending = 0;
            else if (word == "nocase") Settings().SortCaseSensitive = 0;
            else throw std::invalid_argument("sort [desc] [nocase]");
        }
        // Prints whether the thread was started. The sorted text is there after `wait`.
        out << "sort: " << qp::StartSortThread(c, 0) << "\n";
    };
    ops["esc"] = [c, b](auto&) {
        // Clears the flags of a running load or sort and returns at once. It does not wait for
        // either to end; `wait` does.
        if (b->LoadingFile) b->LoadingFile = 0;
        if (c->SortBusy) c->SortRunning = 0;
    };
    ops["wait"] = [&out](auto&) {
        // Waits for the workers, then until the count of editor threads is zero as well. After a
        // timeout the second loop is skipped, since it has no limit of its own.
        bool ended = qp::WaitForWorkers(600000);
        while (ended && qp::EditorThreadCount() != 0) qp::WaitForWorkers(100);
        if (!ended) out << "wait: timed out\n";
    };
    ops["answer"] = [&w, answer](std::istringstream& in) {
        LONG a = answer(Word(in));
        LONG n = 1;
        // The count is optional. A failed read may have set n to 0, so it is put back to 1.
        if (!(in >> n)) n = 1;
        w.questions.Queue(a, static_cast<int>(n));
    };
    // The form registered here comes first and the saved one second: `block 3 9` takes two
    // offsets, while `block stream 1 1 2 4` goes on to the earlier form.
    ops["block"] = either(ops["block"], mineBlock, [](const std::string& f) { return f != "stream" && f != "column"; });
    // A bare answer such as `answer yes 2` is handled here; `answer message yes` and the other
    // dialog forms go on to the earlier one.
    ops["answer"] = either(ops["answer"], mineAnswer, [](const std::string& f) {
        return f == "yes" || f == "no" || f == "cancel" || f == "ok";
    });
    {
        Op theirs = ops["setting"];
        // Tries the form above first and falls back when it throws, for an unknown name or a value
        // that is no number. `setting QuoteChar x` takes this way. The second stream starts
        // afresh, as the first is partly read.
        ops["setting"] = [theirs, mineSetting](std::istringstream& in) {
            std::string rest;
            std::getline(in, rest);
            std::istringstream first(rest), second(rest);
            try {
                theirs(first);
            } catch (const std::invalid_argument&) {
                mineSetting(second);
            }
        };
    }
    // Takes the same answer words as `answer`, but sets one standing answer where `answer` queues
    // a number of them.
    ops["standing"] = [&w, answer](std::istringstream& in) { w.questions.SetStanding(answer(Word(in))); };
    // Any word other than "on" means off.
    ops["ctrl"] = [&w](std::istringstream& in) { w.questions.SetCtrl(Word(in) == "on"); };
    ops["questions"] = [&out, &w](auto&) {
        for (const std::string& q : w.questions.Asked()) out << "question: " << Escape(q) << "\n";
        // Cleared after printing, so that each `questions` shows what was asked since the last
        // one.
        w.questions.Clear();
    };
    ops["files"] = [&out, b](auto&) {
        std::string folder = qp::FolderPartOf(b->FileName);
        // A file name without a folder part means the current directory, which the iterator needs
        // by name.
        if (folder.empty()) folder = ".";
        std::vector<std::filesystem::path> names;
        for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path());
        // The directory iterator gives no fixed order, so the paths are sorted to keep the output
        // the same from run to run.
        std::sort(names.begin(), names.end());
        for (const auto& p : names) {
            std::error_code ec;
            // Entries that are not regular files, such as folders, are listed with size 0. The
            // error code keeps a file that cannot be examined from throwing and ending the list.
            auto size = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
            std::string eas = EaNamesOf(p.string());
            out << "file: " << p.filename().string() << " " << size << (eas.empty() ? "" : " [" + eas + "]") << "\n";
        }
    };
}

// Runs a script line by line in a single world, so each operation finds the state the lines before
// it left. A failing line is reported and counted and the script goes on; the result is the number
// of such lines.
int RunEngineScript(std::istream& script, std::ostream& out) {
    World w;
    EditCursor* c = &w.cursor;
    int failures = 0;
    // The keys of `key NAME [COUNT]`. `left` does nothing at offset 0 in column 1; in a higher
    // column at offset 0 the cursor is beyond an empty first line and can still move.
    std::map<std::string, Op> keys = {
        {"down", [&](auto&) { MoveCursorDown(c, 1); }},
        {"up", [&](auto&) { MoveCursorUp(c, 1); }},
        {"left", [&](auto&) { if (c->CursorOffset > 0 || c->CursorColumn > 1) MoveCursorLeft(c); }},
        {"right", [&](auto&) { MoveCursorRight(c); }},
        {"home", [&](auto&) { MoveHome(c); }},
        {"end", [&](auto&) { MoveEnd(c); }},
        {"pgdn", [&](auto&) { PageDown(c); }},
        {"pgup", [&](auto&) { PageUp(c); }},
        {"docstart", [&](auto&) { CursorToDocStart(c); }},
        {"docend", [&](auto&) { CursorToDocEnd(c); }},
        {"wordright", [&](auto&) { MoveWordRight(c); }},
        {"wordleft", [&](auto&) { MoveWordLeft(c); }},
        {"break", [&](auto&) { InsertLineBreak(c); }},
        {"backspace", [&](auto&) { DeleteLeft(c); }},
        {"del", [&](auto&) { DeleteChar(c); }},
        {"delword", [&](auto&) { DeleteWordRight(c); }},
        {"deleol", [&](auto&) { DeleteToLineEnd(c); }},
        {"delline", [&](auto&) { DeleteCursorLine(c); }},
    };
    std::map<std::string, Op> hexOps = {
        {"on", [&](auto&) {
             // An earlier view is freed first, so `hex on` may be given twice.
             delete w.main.HexViews[0];
             w.main.HexViews[0] = new HexView{};
             // The top row starts at a multiple of 16: with the cursor at offset 37 it is 37 / 16
             // * 16 = 32.
             w.Hex().TopOffset = c->CursorOffset / 16 * 16;
             SizeHexView(&w.Hex());
         }},
        {"off", [&](auto&) {
             if (!w.main.HexViews[0]) return;
             // Closing is set before SizeHexView sees the view for the last time, so the view can
             // be freed only after that call.
             w.Hex().Closing = 1;
             SizeHexView(&w.Hex());
             delete w.main.HexViews[0];
             w.main.HexViews[0] = nullptr;
         }},
        {"right", [&](auto&) { HexCursorRight(&w.Hex()); }},
        {"left", [&](auto&) { HexCursorLeft(&w.Hex()); }},
        {"down", [&](std::istringstream& in) { HexCursorDown(&w.Hex(), Num(in)); }},
        {"up", [&](std::istringstream& in) { HexCursorUp(&w.Hex(), Num(in)); }},
        {"pgdn", [&](auto&) { HexPageDown(&w.Hex()); }},
        {"pgup", [&](auto&) { HexPageUp(&w.Hex()); }},
        {"start", [&](auto&) { HexDocStart(&w.Hex()); }},
        {"end", [&](auto&) { HexDocEnd(&w.Hex()); }},
    };
    // Gives `cmd` the ids of commands by name.
    quillpad::CommandTable names;
    // The first word of a script line picks the operation, which reads its own arguments from the
    // rest. Entries may be replaced below, so the last one registered for a name is the one that
    // runs.
    std::map<std::string, Op> ops = {
        {"load", [&](std::istringstream& in) { w.Load(Rest(in)); }},
        {"loadfile", [&](std::istringstream& in) {
             std::string name;
             in >> name;
             // Binary mode keeps \r\n and other bytes as they are in the file.
             std::ifstream f(name, std::ios::binary);
             if (!f) throw std::invalid_argument("cannot open " + name);
             std::stringstream ss;
             ss << f.rdbuf();
             w.Load(ss.str());
         }},
        {"insert", [&](std::istringstream& in) {
             LONG off = Num(in);
             std::string t = Rest(in);
             // InsertText wants the line the offset is on. Moving the cursor there first makes
             // CursorLine that line; `delete` and `replace` do the same.
             GoToOffset(c, off, 0, 0);
             InsertText(c, off, t.data(), static_cast<LONG>(t.size()), c->CursorLine, 0);
         }},
        {"delete", [&](std::istringstream& in) {
             LONG off = Num(in), n = Num(in);
             GoToOffset(c, off, 0, 0);
             // The result is printed, so a script can also show a deletion that was refused.
             out << "delete: " << DeleteText(c, off, n, c->CursorLine, 0) << "\n";
         }},
        {"replace", [&](std::istringstream& in) {
             LONG off = Num(in), n = Num(in);
             std::string t = Rest(in);
             GoToOffset(c, off, 0, 0);
             // The group makes the deletion and the insertion of a replacement one step for undo.
             BeginUndoGroup(&w.buffer);
             ReplaceRange(c, off, n, t.data(), static_cast<LONG>(t.size()), c->CursorLine);
             EndUndoGroup(&w.buffer);
         }},
        {"type", [&](std::istringstream& in) {
             std::string t = Rest(in);
             // One call for each character, as keys would arrive, so the text goes through the
             // typing code piece by piece and not as a single insertion.
             for (char ch : t) TypeText(c, &ch, 1, 0);
         }},
        {"goto", [&](std::istringstream& in) { GoToOffset(c, Num(in), 1, 1); }},
        {"line", [&](std::istringstream& in) { GoToLine(c, Num(in), 1); }},
        {"column", [&](std::istringstream& in) { c->CursorColumn = Num(in); ColumnToOffset(c, kSnapColumn); }},
        {"key", [&](std::istringstream& in) {
             std::string k;
             in >> k;
             auto it = keys.find(k);
             if (it == keys.end()) throw std::invalid_argument("unknown key " + k);
             LONG n = 1;
             // Without a count the key is pressed once; the failed read may have left n at 0.
             if (!(in >> n)) n = 1;
             for (LONG i = 0; i < n; ++i) it->second(in);
         }},
        {"hex", [&](std::istringstream& in) {
             std::string k;
             in >> k;
             auto it = hexOps.find(k);
             if (it == hexOps.end()) throw std::invalid_argument("unknown hex operation " + k);
             // The other hex operations work on the view in the table and would go through a null
             // pointer without one.
             if (k != "on" && !w.main.HexViews[0]) throw std::invalid_argument("hex is off");
             it->second(in);
         }},
        {"undo", [&](auto&) { out << "undo: " << UndoStep(&w.buffer) << "\n"; }},
        {"redo", [&](auto&) { RedoStep(&w.buffer); }},
        {"begingroup", [&](auto&) { BeginUndoGroup(&w.buffer); }},
        {"endgroup", [&](auto&) { EndUndoGroup(&w.buffer); }},
        {"setmark", [&](std::istringstream& in) { SavePosition(c, Num(in)); }},
        {"gomark", [&](std::istringstream& in) { out << "restore: " << RestorePosition(c, Num(in), 1) << "\n"; }},
        {"push", [&](auto&) { out << "push: " << SavePosition(c, 10) << "\n"; }},
        {"markline", [&](auto&) { MarkCursorLine(c, 0); }},
        {"clearmarks", [&](auto&) { ClearLineMarks(c, 0); c->MarkedCount = 0; }},
        {"selectline", [&](auto&) { SelectLine(c, 0); }},
        {"selectword", [&](auto&) { SelectWord(c); }},
        {"unmark", [&](auto&) { ClearBlock(c); }},
        {"set", [&](std::istringstream& in) {
             std::string name;
             in >> name;
             LONG v = Num(in);
             // These go straight to the engine's settings, the window's options or the buffer,
             // past the settings record. `rows` changes the client height too, as pointer and
             // scroll code work in pixels: 10 rows of 14 make 140.
             if (name == "tabsize") Settings().TabSize = v;
             else if (name == "lineend") Settings().LineEndMode = static_cast<BYTE>(v);
             else if (name == "undokb") Settings().UndoMaxSize = v;
             else if (name == "insert") OptionsOf(&w.window).InsertMode = v;
             else if (name == "autoindent") OptionsOf(&w.window).AutoIndent = v;
             else if (name == "wrapcursor") Settings().WrapCursor = v;
             else if (name == "filltabs") Settings().FillWithTabs = v;
             else if (name == "rows") w.view.Rows = v, w.window.ClientCy = v * w.view.CellCy;
             else if (name == "columns") w.view.Cols = v;
             else if (name == "wrap") w.buffer.WrapColumn = v;
             else throw std::invalid_argument("unknown setting " + name);
         }},
        {"print", [&](auto&) { w.Print(out); }},
        {"cmd", [&](std::istringstream& in) {
             std::string what;
             in >> what;
             LONG id = 0;
             // A leading digit or minus sign means a command id; anything else is looked up by
             // name.
             if (!what.empty() && (std::isdigit(static_cast<unsigned char>(what[0])) || what[0] == '-')) {
                 id = std::stoi(what);
             } else if (const quillpad::CommandEntry* e = names.FindByName(what)) {
                 id = e->id;
             } else {
                 throw std::invalid_argument("unknown command " + what);
             }
             LONG result;
             // Edit commands are tried before text commands. An id that is neither belongs to a
             // window, which this world does not have, and is an error.
             if (IsEditCommandId(id)) result = DoEditCommand(c, id, 0, 0, 0);
             else if (IsTextCommandId(id)) result = DoTextCommand(c, id);
             else throw std::invalid_argument("window command " + what);
             out << "cmd " << what << ": " << result << "\n";
         }},
        {"block", [&](std::istringstream& in) {
             std::string kind;
             in >> kind;
             // The numbers are read from left to right: line and column of the first end, then of
             // the second.
             LONG l1 = Num(in), c1 = Num(in), l2 = Num(in), c2 = Num(in);
             if (kind != "stream" && kind != "column") throw std::invalid_argument("block stream|column");
             OptionsOf(c).ColumnBlocking = kind == "column";
             // Positions are kept as column, line and offset, while the script gives the line
             // first. OffsetAt finds the offset without moving the cursor for good.
             c->BlockBegin = {c1, l1, w.OffsetAt(l1, c1)};
             c->BlockEnd = {c2, l2, w.OffsetAt(l2, c2)};
         }},
        {"option", [&](std::istringstream& in) {
             std::string name, value;
             in >> name >> value;
             // Only the two exact words are taken, so a misspelt value does not silently turn an
             // option off.
             if (value != "on" && value != "off") throw std::invalid_argument("option NAME on|off");
             LONG v = value == "on";
             EditOptions& o = OptionsOf(c);
             if (name == "column") o.ColumnBlocking = v;
             else if (name == "persistent") o.PersistentBlocking = v;
             else if (name == "insert") o.InsertMode = v;
             else if (name == "readonly") w.buffer.ReadOnly = v;
             else throw std::invalid_argument("unknown option " + name);
         }},
        {"setting", [&](std::istringstream& in) {
             std::string name, value;
             in >> name >> value;
             // Changes the settings record and not the engine's copy, so ApplyEditorSettings has
             // to follow. It gets the names and values that the later `setting` form turned down.
             quillpad::SettingsRecord& s = quillpad::EditorSettings();
             std::map<std::string, int32_t*> ints = {
                 {"GeneralHelp", &s.GeneralHelp}, {"CursorAfterBlock", &s.CursorAfterBlock}, {"SaveBak", &s.SaveBak},
                 {"AutoLock", &s.AutoLock}, {"MultiWnd", &s.MultiWnd}, {"ToolBar", &s.ToolBar}, {"TabSize", &s.TabSize},
                 {"MaxFileSize", &s.MaxFileSize}, {"WrapIndent", &s.WrapIndent}, {"FillWithTabs", &s.FillWithTabs},
                 {"ShowTabs", &s.ShowTabs}, {"ShowSpaces", &s.ShowSpaces}, {"ShowLineEnds", &s.ShowLineEnds},
                 {"UseTabs", &s.UseTabs}};
             // Character settings take the first byte of the value after its escapes are read, so
             // \t sets a tab.
             std::map<std::string, char*> chars = {{"QuoteChar", s.QuoteChar}, {"FillChar", s.FillChar},
                                                   {"FindChar", s.FindChar}};
             if (auto i = ints.find(name); i != ints.end()) *i->second = std::stoi(value);
             else if (auto ch = chars.find(name); ch != chars.end()) ch->second[0] = Unescape(value)[0];
             else if (name == "LineEndMode") s.LineEndMode = static_cast<uint8_t>(std::stoi(value));
             else throw std::invalid_argument("unknown setting " + name);
             ApplyEditorSettings();
         }},
        {"clipboard", [&](std::istringstream& in) {
             std::string rest = Rest(in);
             // `fail` alone sets the failure count to 1, and `fail 3` reads the 3 from position 5.
             // Any other text becomes the clipboard's content, so one that starts with "fail"
             // cannot be set this way.
             if (rest == "print") out << "clipboard: \"" << Escape(w.services.clipboard) << "\"\n";
             else if (rest.rfind("fail", 0) == 0)
                 w.services.clipboardFails = rest.size() > 5 ? std::stoi(rest.substr(5)) : 1;
             else w.services.clipboard = rest;
         }},
        {"answer", [&](std::istringstream& in) {
             std::string kind;
             in >> kind;
             std::string value = Rest(in);
             // The dialog words on the left are those of the script, and each kind has its own
             // queue of results.
             static const std::map<std::string, DialogKind> kinds = {
                 {"line", DialogKind::GoToLine}, {"position", DialogKind::GoToPosition},
                 {"strip", DialogKind::StripChar}, {"quote", DialogKind::QuoteChar}, {"fill", DialogKind::FillChar},
                 {"findchar", DialogKind::FindChar}, {"find", DialogKind::Find}, {"replace", DialogKind::Replace}};
             static const std::map<std::string, LONG> buttons = {
                 {"ok", kAnswerOk}, {"yes", kAnswerYes}, {"no", kAnswerNo}, {"cancel", kAnswerCancel}};
             // File names and message answers have places of their own; the other kinds go to the
             // scripted dialogs.
             if (kind == "file") {
                 w.dialogs.fileNames.push_back(value);
             } else if (kind == "message") {
                 auto b = buttons.find(value);
                 if (b == buttons.end()) throw std::invalid_argument("answer message ok|yes|no|cancel");
                 w.questions.Queue(b->second);
             } else if (auto k = kinds.find(kind); k != kinds.end()) {
                 // A number is the dialog's result; a character (strip: char X,
                 // cr, lf, crlf) or "cancel" stands for what the user chose.
                 DialogKind d = k->second;
                 // Cancelling is 2 for the fill dialog and -1 for the rest. For `strip`, `char X`
                 // passes on what follows the last blank, here X.
                 if (value == "cancel") w.dialogs.Queue(d, d == DialogKind::FillChar ? 2 : -1);
                 else if (d == DialogKind::StripChar && value == "cr") w.dialogs.Queue(d, 1);
                 else if (d == DialogKind::StripChar && value == "lf") w.dialogs.Queue(d, 2);
                 else if (d == DialogKind::StripChar && value == "crlf") w.dialogs.Queue(d, 3);
                 else if (d == DialogKind::StripChar) w.dialogs.Queue(d, 0, value.substr(value.rfind(' ') + 1));
                 else if (d == DialogKind::QuoteChar || d == DialogKind::FillChar || d == DialogKind::FindChar)
                     w.dialogs.Queue(d, 1, value);
                 else w.dialogs.Queue(d, std::stoi(value));
             } else {
                 throw std::invalid_argument("unknown dialog " + kind);
             }
         }},
        {"macro", [&](std::istringstream& in) {
             std::string what;
             in >> what;
             if (what == "record") {
                 DoEditCommand(c, kRecordMacro, 0, 0, 0);
             } else if (what == "play") {
                 DoEditCommand(c, kPlayMacro, 0, 0, 0);
                 // Playing only posts the first messages, so they have to be pumped here before
                 // the next script line runs. A replay that does not end becomes an error line.
                 if (!w.Replay()) throw std::runtime_error("the replay did not end");
             } else if (what == "print") {
                 // Prints the recorder's state text, its number of steps and the command of each
                 // step.
                 out << "macro: " << MacroFieldText(c) << " " << Recorder().count << " steps";
                 for (ULONG i = 0; i < Recorder().count; ++i) out << " " << Recorder().steps[i].command;
                 out << "\n";
             } else {
                 throw std::invalid_argument("macro record|play|print");
             }
         }},
        {"file", [&](std::istringstream& in) {
             std::string what, name;
             in >> what >> name;
             if (what == "print") {
                 std::ifstream f(name, std::ios::binary);
                 // A missing file is printed as a result and not raised as an error, so a script
                 // can show that a file was not written.
                 if (!f) {
                     out << "file " << name << ": missing\n";
                     return;
                 }
                 std::stringstream ss;
                 ss << f.rdbuf();
                 out << "file " << name << ": \"" << Escape(ss.str()) << "\"\n";
             } else if (what == "write") {
                 // Binary mode writes the bytes just as the escapes give them. A file of that name
                 // is replaced.
                 std::ofstream(name, std::ios::binary) << Rest(in);
             } else if (what == "name") {
                 // Gives the buffer a name and marks it as being on disk without touching the
                 // disk. A name too long for the field is cut, and it still ends with a zero.
                 std::snprintf(w.buffer.FileName, sizeof w.buffer.FileName, "%s", name.c_str());
                 w.buffer.FileOnDisk = 1;
             } else {
                 throw std::invalid_argument("file print|write|name NAME");
             }
         }},
        {"status", [&](auto&) {
             for (const std::string& s : w.services.statusTexts) out << "status: " << s << "\n";
             // Cleared here as well, so that a later `print` does not show the same texts again.
             w.services.statusTexts.clear();
         }},
    };
    // Has to follow the table above, as it wraps the `block`, `setting` and `answer` entries found
    // there.
    AddFileOperations(ops, w, out);
    // time OPERATION ...: runs the operation, waits for the workers it
    // started, and prints how long that took.
    ops["time"] = [&ops, &out](std::istringstream& in) {
        std::string op = Word(in);
        // Looked up when the line runs, so an operation replaced after this point is timed in its
        // new form. `time` refuses itself.
        auto it = ops.find(op);
        if (it == ops.end() || op == "time") throw std::invalid_argument("unknown operation " + op);
        auto started = std::chrono::steady_clock::now();
        it->second(in);
        // Work done by threads counts too: the clock stops when no worker and no editor thread is
        // left.
        qp::WaitForWorkers(600000);
        while (qp::EditorThreadCount() != 0) qp::WaitForWorkers(10);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        out << "time: " << op << " " << ms << " ms\n";
    };
    // Find and replace take over `replace`, `wait`, `time` and `print`.
    // The edit window becomes a real window for the search threads; posts
    // through the window side go to it as well.
    FindDriver finder(w.main, w.window, out);
    // Reads the handle again after the finder was made, as it may no longer be kClient.
    w.services.SetWindowAlive(w.window.hWndClient, true);
    // Comes last, so that its forms of the shared names are the ones that run.
    finder.AddOperations(ops);
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        // A script with \r\n line ends would otherwise pass the \r on as part of the last
        // argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and those starting with # are skipped but still counted, so the numbers in
        // error lines match the script.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string op;
        in >> op;
        auto it = ops.find(op);
        // Everything derived from std::exception is caught, so a bad number, an unknown name and a
        // failed replay are all reported in the same way. What the line did before it failed is
        // not undone.
        try {
            if (it == ops.end()) throw std::invalid_argument("unknown operation " + op);
            it->second(in);
        } catch (const std::exception& e) {
            out << "error: line " << number << ": " << e.what() << "\n";
            ++failures;
        }
    }
    return failures;
}
