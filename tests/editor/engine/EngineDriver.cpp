// The script driver of the engine. Text arguments are the rest of the line
// with C escapes (\n \r \t \\ \xNN).
#include "EngineDriver.h"
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include "BusyState.h"
#include "CursorMoves.h"
#include "EngineContext.h"
#include "EngineSettings.h"
#include "HexNavigation.h"
#include "LineMarks.h"
#include "RecordingWindowServices.h"
#include "TextOperations.h"
#include "TextStore.h"
#include "UndoRing.h"
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "Autosave.h"
#include "Conversions.h"
#include "FileLoad.h"
#include "FileNames.h"
#include "LoadThread.h"
#include "records/Main.h"
#include "Reflow.h"
#include "SaveFile.h"
#include "ScriptedQuestions.h"
#include "Sort.h"
#include "ViewWrap.h"
#include "WorkerThread.h"
#include "os2.h"
#include "tarncore/EaAccess.h"

namespace {

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '0': out.push_back('\0'); break;
            case 'x':
                if (i + 2 < s.size()) {
                    out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                }
                break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (c < 32 || c > 126) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

// The world the script works in: main window 0, edit window 0, buffer 0.
struct World {
    MainWindow main;
    EditWindow window;
    TextView view;
    EditCursor cursor;
    EditBuffer buffer;
    HexView hex;
    RecordingWindowServices services;
    ScriptedQuestions questions;

    World() {
        setenv("TW_DISPLAY", "headless", 0);
        qp::InstallReflowHooks();
        MainWnds[0] = &main;
        MainWndAllocated[0] = 1;
        main.EditWnds[0] = &window;
        main.TextViews[0] = &view;
        main.EditCursors[0] = &cursor;
        main.EWndAllocated[0] = 1;
        main.EditBuffers[0] = &buffer;
        main.BufAllocated[0] = 1;
        main.EWndCount = main.BufCount = 1;
        cursor.eBuf = 0;
        view.CellCx = 8;
        view.CellCy = 14;
        view.Rows = 25;
        view.Cols = 80;
        window.ClientCy = 25 * view.CellCy;
        window.ClientCx = 80 * view.CellCx;
        SetWindowServices(&services);
        ResetBufferText(&buffer);
        ResetEditCursor(&cursor);
        AllocLineTags(&buffer);
    }
    ~World() {
        qp::WaitForWorkers(600000);
        if (buffer.hFile) DosClose(buffer.hFile);
        SetWindowServices(nullptr);
        MainWnds[0] = nullptr;
        MainWndAllocated[0] = 0;
    }

    void Load(const std::string& bytes) {
        FillBufferText(&buffer, bytes.data(), static_cast<LONG>(bytes.size()));
        ResetEditCursor(&cursor);
        AllocLineTags(&buffer);
        buffer.Modified = 0;
    }

    std::string Text() {
        std::string s(static_cast<size_t>(buffer.TextLen), '\0');
        CopyTextOut(&buffer, 0, buffer.TextLen, s.data());
        return s;
    }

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
        for (LONG k = FirstTextList(&buffer); k >= 0; k = buffer.TextLists[k].next)
            out << " " << buffer.TextLists[k].used;
        out << "\nmarks:";
        for (LONG i = 1; i < MarkEntries(&buffer); ++i)
            if (IsLineMarked(&buffer, i)) out << " " << i;
        out << " (count " << cursor.MarkedCount << ")\n";
        out << "undo: head " << buffer.UndoHead << " tail " << buffer.UndoTail << " last " << buffer.UndoLast
            << " full " << buffer.UndoFull << " can-undo " << CanUndo(&buffer) << " can-redo " << CanRedo(&buffer)
            << "\n";
        if (cursor.Hexedit) out << "hex: top " << hex.TopOffset << " rows " << hex.Rows << "\n";
    }
};

LONG Num(std::istringstream& in) {
    long v = 0;
    if (!(in >> v)) throw std::invalid_argument("number expected");
    return static_cast<LONG>(v);
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return Unescape(rest);
}

} // namespace

using Op = std::function<void(std::istringstream&)>;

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
    const char* p = reinterpret_cast<const char*>(list) + 4;
    for (;;) {
        const FEA2* fea = reinterpret_cast<const FEA2*>(p);
        names += (names.empty() ? "" : " ") + std::string(fea->szName, fea->cbName);
        if (!fea->oNextEntryOffset) break;
        p += fea->oNextEntryOffset;
    }
    FreeFileEA(list);
    return names;
}

// Files, settings, wrap, reflow, conversions and sort.
void AddFileOperations(std::map<std::string, Op>& ops, World& w, std::ostream& out) {
    EditCursor* c = &w.cursor;
    EditBuffer* b = &w.buffer;
    auto answer = [](const std::string& word) -> LONG {
        if (word == "yes") return kAnswerYes;
        if (word == "no") return kAnswerNo;
        if (word == "cancel") return kAnswerCancel;
        if (word == "ok") return kAnswerOk;
        throw std::invalid_argument("unknown answer " + word);
    };
    ops["open"] = [&w, c, b](std::istringstream& in) {
        std::string name = Rest(in);
        ResetBufferText(b);
        ResetEditCursor(c);
        qp::LoadOptions options;
        options.autoLock = Settings().AutoLock != 0;
        LONG rc = qp::LoadFile(b, name, options);
        if (rc != qp::LoadOk) throw std::invalid_argument("cannot load " + name + " (" + std::to_string(rc) + ")");
        AllocLineTags(b);
        b->Modified = 0;
        (void)w;
    };
    ops["save"] = [&out, b](std::istringstream& in) {
        std::string name = Rest(in);
        out << "save: " << qp::SaveFile(b, name.empty() ? std::string(b->FileName) : name, 0) << "\n";
    };
    ops["autosave"] = [&out, &w, b](auto&) {
        Settings().AutoSave = 1;
        if (!b->AutosaveName[0] && !qp::MakeAutosaveName(b, 0, b->FileName)) {
            out << "autosave: 0\n";
            return;
        }
        qp::HandleAutosaveMessage(&w.main, 0);
        out << "autosave: " << b->AutosaveName << "\n";
    };
    ops["setting"] = [b, &w](std::istringstream& in) {
        std::string name = Word(in);
        LONG v = Num(in);
        EngineSettings& s = Settings();
        std::map<std::string, LONG*> fields = {
            {"SaveBak", &s.SaveBak}, {"AutoSave", &s.AutoSave}, {"AutoSaveTime", &s.AutoSaveTime},
            {"DiscardCmdEAs", &s.DiscardCmdEAs}, {"AutoLock", &s.AutoLock}, {"WrapIndent", &s.SmartWrap},
            {"SortCaseSensitive", &s.SortCaseSensitive}, {"SortAscending", &s.SortAscending},
            {"TabSize", &s.TabSize}, {"MaxLineLen", &s.MaxLineLen}, {"UndoMaxSize", &s.UndoMaxSize},
            {"FillWithTabs", &s.FillWithTabs}, {"RightMargin", &b->WrapColumn}, {"WordWrap", &b->WordWrap},
            {"ReadOnly", &b->ReadOnly}, {"ColumnBlocking", &OptionsOf(&w.window).ColumnBlocking},
        };
        if (name == "LineEndMode") {
            s.LineEndMode = static_cast<BYTE>(v);
            return;
        }
        auto it = fields.find(name);
        if (it == fields.end()) throw std::invalid_argument("unknown setting " + name);
        *it->second = v;
    };
    ops["block"] = [c, b](std::istringstream& in) {
        LONG from = Num(in), to = Num(in);
        GoToOffset(c, std::min(from, b->TextLen), 0, 1);
        c->BlockBegin = {c->CursorColumn, c->CursorLine, c->CursorOffset};
        GoToOffset(c, std::min(to, b->TextLen), 0, 1);
        c->BlockEnd = {c->CursorColumn, c->CursorLine, c->CursorOffset};
    };
    ops["wrap"] = [&out, &w, c, b](std::istringstream& in) {
        std::string how = Word(in);
        if (how == "view") {
            b->ViewWrap = 1;
            out << "wrap: " << qp::StartLineWrap(&w.view, 0) << "\n";
        } else if (how == "off") {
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
        if (how == "spaces") result = qp::StartBlockWhitespaceThread(c, 0);
        else if (how == "tabs") result = qp::StartBlockWhitespaceThread(c, 1);
        else if (how == "crlf") result = qp::StartConvertLineEndsThread(c, 1);
        else if (how == "lf") result = qp::StartConvertLineEndsThread(c, 2);
        else throw std::invalid_argument("convert spaces|tabs|crlf|lf");
        out << "convert: " << result << "\n";
    };
    ops["translate"] = [&out, c](std::istringstream& in) {
        LONG source = Num(in), target = Num(in);
        qp::TranslateRequest& request = qp::TranslateRequestRecord();
        request = {static_cast<int32_t>(c->eWnd), static_cast<int32_t>(c->mWnd), static_cast<int32_t>(source),
                   static_cast<int32_t>(target)};
        out << "translate: " << qp::StartTranslateCodepageThread(request) << "\n";
    };
    ops["sort"] = [&out, c](std::istringstream& in) {
        Settings().SortAscending = 1;
        Settings().SortCaseSensitive = 1;
        std::string word;
        while (in >> word) {
            if (word == "desc") Settings().SortAscending = 0;
            else if (word == "nocase") Settings().SortCaseSensitive = 0;
            else throw std::invalid_argument("sort [desc] [nocase]");
        }
        out << "sort: " << qp::StartSortThread(c, 0) << "\n";
    };
    ops["esc"] = [c, b](auto&) {
        if (b->LoadingFile) b->LoadingFile = 0;
        if (c->SortBusy) c->SortRunning = 0;
    };
    ops["wait"] = [&out](auto&) {
        bool ended = qp::WaitForWorkers(600000);
        while (ended && qp::EditorThreadCount() != 0) qp::WaitForWorkers(100);
        if (!ended) out << "wait: timed out\n";
    };
    ops["answer"] = [&w, answer](std::istringstream& in) {
        LONG a = answer(Word(in));
        LONG n = 1;
        if (!(in >> n)) n = 1;
        w.questions.Queue(a, static_cast<int>(n));
    };
    ops["standing"] = [&w, answer](std::istringstream& in) { w.questions.SetStanding(answer(Word(in))); };
    ops["ctrl"] = [&w](std::istringstream& in) { w.questions.SetCtrl(Word(in) == "on"); };
    ops["questions"] = [&out, &w](auto&) {
        for (const std::string& q : w.questions.Asked()) out << "question: " << Escape(q) << "\n";
        w.questions.Clear();
    };
    ops["files"] = [&out, b](auto&) {
        std::string folder = qp::FolderPartOf(b->FileName);
        if (folder.empty()) folder = ".";
        std::vector<std::filesystem::path> names;
        for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path());
        std::sort(names.begin(), names.end());
        for (const auto& p : names) {
            std::error_code ec;
            auto size = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
            std::string eas = EaNamesOf(p.string());
            out << "file: " << p.filename().string() << " " << size << (eas.empty() ? "" : " [" + eas + "]") << "\n";
        }
    };
}

int RunEngineScript(std::istream& script, std::ostream& out) {
    World w;
    EditCursor* c = &w.cursor;
    int failures = 0;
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
             w.main.HexViews[0] = &w.hex;
             w.hex = HexView{};
             w.hex.TopOffset = c->CursorOffset / 16 * 16;
             SizeHexView(&w.hex);
         }},
        {"off", [&](auto&) { w.hex.Closing = 1; SizeHexView(&w.hex); w.main.HexViews[0] = nullptr; }},
        {"right", [&](auto&) { HexCursorRight(&w.hex); }},
        {"left", [&](auto&) { HexCursorLeft(&w.hex); }},
        {"down", [&](std::istringstream& in) { HexCursorDown(&w.hex, Num(in)); }},
        {"up", [&](std::istringstream& in) { HexCursorUp(&w.hex, Num(in)); }},
        {"pgdn", [&](auto&) { HexPageDown(&w.hex); }},
        {"pgup", [&](auto&) { HexPageUp(&w.hex); }},
        {"start", [&](auto&) { HexDocStart(&w.hex); }},
        {"end", [&](auto&) { HexDocEnd(&w.hex); }},
    };
    std::map<std::string, Op> ops = {
        {"load", [&](std::istringstream& in) { w.Load(Rest(in)); }},
        {"loadfile", [&](std::istringstream& in) {
             std::string name;
             in >> name;
             std::ifstream f(name, std::ios::binary);
             if (!f) throw std::invalid_argument("cannot open " + name);
             std::stringstream ss;
             ss << f.rdbuf();
             w.Load(ss.str());
         }},
        {"insert", [&](std::istringstream& in) {
             LONG off = Num(in);
             std::string t = Rest(in);
             GoToOffset(c, off, 0, 0);
             InsertText(c, off, t.data(), static_cast<LONG>(t.size()), c->CursorLine, 0);
         }},
        {"delete", [&](std::istringstream& in) {
             LONG off = Num(in), n = Num(in);
             GoToOffset(c, off, 0, 0);
             out << "delete: " << DeleteText(c, off, n, c->CursorLine, 0) << "\n";
         }},
        {"replace", [&](std::istringstream& in) {
             LONG off = Num(in), n = Num(in);
             std::string t = Rest(in);
             GoToOffset(c, off, 0, 0);
             BeginUndoGroup(&w.buffer);
             ReplaceRange(c, off, n, t.data(), static_cast<LONG>(t.size()), c->CursorLine);
             EndUndoGroup(&w.buffer);
         }},
        {"type", [&](std::istringstream& in) {
             std::string t = Rest(in);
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
             if (!(in >> n)) n = 1;
             for (LONG i = 0; i < n; ++i) it->second(in);
         }},
        {"hex", [&](std::istringstream& in) {
             std::string k;
             in >> k;
             auto it = hexOps.find(k);
             if (it == hexOps.end()) throw std::invalid_argument("unknown hex operation " + k);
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
             if (name == "tabsize") Settings().TabSize = v;
             else if (name == "lineend") Settings().LineEndMode = static_cast<BYTE>(v);
             else if (name == "undokb") Settings().UndoMaxSize = v;
             else if (name == "insert") OptionsOf(&w.window).InsertMode = v;
             else if (name == "autoindent") OptionsOf(&w.window).AutoIndent = v;
             else if (name == "wrapcursor") Settings().WrapCursor = v;
             else if (name == "filltabs") Settings().FillWithTabs = v;
             else if (name == "rows") w.view.Rows = v, w.window.ClientCy = v * w.view.CellCy;
             else if (name == "columns") w.view.Cols = v;
             else throw std::invalid_argument("unknown setting " + name);
         }},
        {"print", [&](auto&) { w.Print(out); }},
        {"status", [&](auto&) {
             for (const std::string& s : w.services.statusTexts) out << "status: " << s << "\n";
             w.services.statusTexts.clear();
         }},
    };
    AddFileOperations(ops, w, out);
    // time OPERATION ...: runs the operation, waits for the workers it
    // started, and prints how long that took.
    ops["time"] = [&ops, &out](std::istringstream& in) {
        std::string op = Word(in);
        auto it = ops.find(op);
        if (it == ops.end() || op == "time") throw std::invalid_argument("unknown operation " + op);
        auto started = std::chrono::steady_clock::now();
        it->second(in);
        qp::WaitForWorkers(600000);
        while (qp::EditorThreadCount() != 0) qp::WaitForWorkers(10);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        out << "time: " << op << " " << ms << " ms\n";
    };
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string op;
        in >> op;
        auto it = ops.find(op);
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
