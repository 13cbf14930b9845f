// The resource compiler: reads a module's resource description and writes
// a C++ source that registers the compiled resources under the module's
// name when the module is loaded.
//
//   twrc --module NAME | --executable  --output FILE.cpp [--depfile FILE.d] DESCRIPTION.rc
//
// The description, one statement after another; numbers are decimal or
// 0x hex, or names (DEFINE'd or the platform's: WS_, FS_, FCF_, BS_, SS_,
// ES_, LS_, DT_, MIS_, MIA_, AF_, VK_, PP_, CLR_, RT_ ...), combined with
// "|" or "+", "NOT x" taking x away from a default style. Commas between
// values may be left out. Strings are C strings ("\t", "\n", "\\", "\"",
// "\xNN"), adjacent strings join; they are bytes of the CODEPAGE in force.
// Comments: // to the end of the line and /* ... */. Files are relative
// to the description.
//
//   DEFINE NAME value
//   CODEPAGE 850
//   RCINCLUDE "other.rc"                            (its statements, in place)
//   STRINGTABLE BEGIN  id "text"  ...  END          (also MESSAGETABLE)
//   MENU id BEGIN
//       MENUITEM "~Open...\tF3", id [, style [, attribute]]
//       MENUITEM SEPARATOR
//       SUBMENU "~File", id [, style [, attribute]] BEGIN ... END
//   END
//   ACCELTABLE id BEGIN  key, command [, flags]  ...  END
//       key "a" is a character (AF_CHAR), "^a" the character with Ctrl,
//       a number or VK_ name a virtual key (AF_VIRTUALKEY unless flags say)
//   BITMAP id "file.png"
//   POINTER id "file.png" [HOTSPOT x, y]
//   ICON id "file.png"
//   RCDATA id BEGIN  16-bit numbers, 32-bit numbers with an L, "strings"  END
//   RESOURCE type, id "file"                        (the file's bytes)
//   HELPTABLE id BEGIN  HELPITEM window id, subtable id, extended-help panel  ...  END
//   HELPSUBTABLE id [SUBITEMSIZE n] BEGIN  HELPSUBITEM control id, panel [, more]  ...  END
//   DLGTEMPLATE id BEGIN
//       DIALOG "title", id, x, y, cx, cy [, style [, FCF flags]] [PRESPARAMS id, value ...]
//       BEGIN
//           CONTROL "text", id, x, y, cx, cy, class, style [PRESPARAMS ...] [CTLDATA n, ...]
//               [BEGIN children END]
//           LTEXT | CTEXT | RTEXT | PUSHBUTTON | DEFPUSHBUTTON | AUTOCHECKBOX |
//           AUTORADIOBUTTON | ENTRYFIELD | LISTBOX | GROUPBOX | MLE | SHADEDBOX | CCRADIOBUTTON
//               "text", id, x, y, cx, cy [, style]
//           (SHADEDBOX and CCRADIOBUTTON are the dialog-control library's, os2/bpmcc.h)
//       END
//   END
//   BEGIN/END may also be written { and }. Positions and sizes are dialog
//   units from the parent's bottom left; class is a name in quotes or WC_*.
//   COMBOBOX and SPINBUTTON are shortcuts of the same form.
#include "os2/gpi/rc/RcImages.h"
#include "os2/gpi/rc/RcSymbols.h"
#include "os2/internal/ResourceTemplates.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const uint32_t RT_POINTER = 1, RT_BITMAP = 2, RT_MENU = 3, RT_DIALOG = 4, RT_STRING = 5, RT_ACCELTABLE = 8, RT_RCDATA = 9,
               RT_MESSAGE = 10, RT_HELPTABLE = 18, RT_HELPSUBTABLE = 19;

struct Token {
    enum Kind { End, Word, Number, String, Punct } kind = End;
    std::string text;
    int64_t number = 0;
    bool longNumber = false;
    int line = 0;
};

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Lexer {
public:
    Lexer(std::string text, std::string file) : s_(std::move(text)), file_(std::move(file)) {}

    std::vector<Token> All() {
        std::vector<Token> out;
        for (;;) {
            Token t = Next();
            if (t.kind == Token::String && !out.empty() && out.back().kind == Token::String) {
                out.back().text += t.text;  // adjacent strings join
                continue;
            }
            out.push_back(t);
            if (t.kind == Token::End) return out;
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw Error(file_ + ":" + std::to_string(line_) + ": " + what); }

    Token Next() {
        SkipSpace();
        Token t;
        t.line = line_;
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        if (c == '"') {
            t.kind = Token::String;
            t.text = ReadString();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = Token::Number;
            size_t used = 0;
            try {
                t.number = std::stoll(s_.substr(i_), &used, 0);
            } catch (...) {
                Fail("bad number");
            }
            i_ += used;
            if (i_ < s_.size() && (s_[i_] == 'L' || s_[i_] == 'l')) { t.longNumber = true; ++i_; }
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Word;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) t.text += s_[i_++];
        } else if (std::strchr(",|+(){}-", c)) {
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            ++i_;
        } else {
            Fail(std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    void SkipSpace() {
        while (i_ < s_.size()) {
            if (s_[i_] == '\n') { ++line_; ++i_; }
            else if (std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
            else if (s_.compare(i_, 2, "//") == 0) { while (i_ < s_.size() && s_[i_] != '\n') ++i_; }
            else if (s_.compare(i_, 2, "/*") == 0) {
                size_t end = s_.find("*/", i_ + 2);
                if (end == std::string::npos) Fail("unterminated comment");
                for (size_t k = i_; k < end; ++k) line_ += s_[k] == '\n';
                i_ = end + 2;
            } else return;
        }
    }

    std::string ReadString() {
        std::string out;
        ++i_;
        for (;;) {
            if (i_ >= s_.size() || s_[i_] == '\n') Fail("unterminated string");
            char c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') { out += c; continue; }
            if (i_ >= s_.size()) Fail("unterminated string");
            char e = s_[i_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
                int v = e - '0';
                for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) v = v * 8 + (s_[i_++] - '0');
                out += char(v);
                break;
            }
            case 'x': {
                int v = 0, digits = 0;
                while (digits < 2 && i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
                    v = v * 16 + (std::isdigit(static_cast<unsigned char>(s_[i_])) ? s_[i_] - '0' : (std::tolower(s_[i_]) - 'a' + 10));
                    ++i_;
                    ++digits;
                }
                if (!digits) Fail("\\x without digits");
                out += char(v);
                break;
            }
            default: out += e; break;
            }
        }
    }

    std::string s_, file_;
    size_t i_ = 0;
    int line_ = 1;
};

struct Resource {
    uint32_t type, id;
    std::vector<unsigned char> data;
};

// A style as written: bits to set and bits a NOT takes away from the default.
struct Style {
    int64_t set = 0, clear = 0;
    uint32_t Apply(uint32_t defaults) const { return uint32_t((defaults | set) & ~clear); }
};

class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file, std::string dir)
        : t_(std::move(tokens)), file_(std::move(file)), dir_(std::move(dir)) {}

    std::vector<Resource> Run() {
        while (Peek().kind != Token::End) Statement();
        for (auto& [bundle, strings] : strings_) EmitBundle(bundle.first, bundle.second, strings);
        return std::move(out_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw Error(file_ + ":" + std::to_string(Peek().line) + ": " + what); }
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    Token Take() { Token t = Peek(); if (p_ < t_.size() - 1) ++p_; return t; }
    bool IsWord(const char* w, size_t ahead = 0) const { return Peek(ahead).kind == Token::Word && Peek(ahead).text == w; }
    bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
    void SkipComma() { if (IsPunct(",")) Take(); }
    bool AtBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool AtEnd() const { return IsWord("END") || IsPunct("}"); }
    void ExpectBegin() { if (!AtBegin()) Fail("BEGIN expected"); Take(); }
    void ExpectEnd() { if (!AtEnd()) Fail("END expected"); Take(); }
    // Whether a block goes on; the end of the file inside one is an error.
    bool More() {
        if (Peek().kind == Token::End) Fail("END expected");
        return !AtEnd();
    }
    bool AtValue() const {
        const Token& t = Peek();
        if (t.kind == Token::Number) return true;
        if (t.kind == Token::Punct) return t.text == "(" || t.text == "-";
        if (t.kind != Token::Word) return false;
        int64_t v;
        return t.text == "NOT" || defines_.count(t.text) || rc::LookUpNumber(t.text, &v);
    }

    int64_t Primary() {
        Token t = Take();
        if (t.kind == Token::Number) return t.number;
        if (t.kind == Token::Punct && t.text == "(") {
            Style s = Expr();
            if (!IsPunct(")")) Fail(") expected");
            Take();
            return s.set & ~s.clear;
        }
        if (t.kind == Token::Punct && t.text == "-") return -Primary();
        if (t.kind == Token::Word) {
            auto d = defines_.find(t.text);
            if (d != defines_.end()) return d->second;
            int64_t v;
            if (rc::LookUpNumber(t.text, &v)) return v;
            --p_;
            Fail("unknown name " + t.text);
        }
        --p_;
        Fail("number expected");
    }

    Style Expr() {
        Style s;
        for (;;) {
            if (IsWord("NOT")) { Take(); s.clear |= Primary(); }
            else s.set |= Primary();
            if (IsPunct("|") || IsPunct("+")) { Take(); continue; }
            return s;
        }
    }

    int64_t Number() { Style s = Expr(); return s.set & ~s.clear; }
    uint16_t Id() {
        int64_t v = Number();
        if (v < 0 || v > 0xFFFF) Fail("id out of range 0-65535");
        return uint16_t(v);
    }
    std::string String() {
        if (Peek().kind != Token::String) Fail("string expected");
        return Take().text;
    }
    std::vector<unsigned char> File(const std::string& name) {
        std::string path = !name.empty() && name[0] == '/' ? name : dir_ + "/" + name;
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail("cannot read " + path);
        files_.push_back(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Path(const std::string& name) {
        std::string path = !name.empty() && name[0] == '/' ? name : dir_ + "/" + name;
        files_.push_back(path);
        return path;
    }
    void Add(uint32_t type, uint32_t id, std::vector<unsigned char> data) {
        for (const auto& r : out_)
            if (r.type == type && r.id == id) Fail("resource " + std::to_string(type) + "/" + std::to_string(id) + " defined twice");
        out_.push_back({type, id, std::move(data)});
    }

    void Statement() {
        Token t = Peek();
        if (t.kind != Token::Word) Fail("statement expected");
        if (t.text == "DEFINE") {
            Take();
            if (Peek().kind != Token::Word) Fail("name expected");
            std::string name = Take().text;
            defines_[name] = Number();
        } else if (t.text == "CODEPAGE") { Take(); codePage_ = Id(); }
        else if (t.text == "STRINGTABLE") { Take(); Strings(RT_STRING); }
        else if (t.text == "MESSAGETABLE") { Take(); Strings(RT_MESSAGE); }
        else if (t.text == "MENU") { Take(); Menu(); }
        else if (t.text == "ACCELTABLE") { Take(); Accelerators(); }
        else if (t.text == "BITMAP") { Take(); Image(RT_BITMAP, rc::kBitmapImage); }
        else if (t.text == "POINTER") { Take(); Image(RT_POINTER, rc::kPointerImage); }
        else if (t.text == "ICON") { Take(); Image(RT_POINTER, rc::kIconImage); }
        else if (t.text == "RCDATA") { Take(); Data(); }
        else if (t.text == "RESOURCE") {
            Take();
            uint32_t type = Id();
            SkipComma();
            uint32_t id = Id();
            SkipComma();
            Add(type, id, File(String()));
        } else if (t.text == "DLGTEMPLATE") { Take(); Dialog(); }
        else if (t.text == "RCINCLUDE") { Take(); Include(String()); }
        else if (t.text == "HELPTABLE") { Take(); HelpTable(); }
        else if (t.text == "HELPSUBTABLE") { Take(); HelpSubtable(); }
        else Fail("unknown statement " + t.text);
    }

    // The statements of another description go in where it is named.
    void Include(const std::string& name) {
        if (++includes_ > 64) Fail("too many RCINCLUDE statements (an include cycle?)");
        std::string path = Path(name);
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail("cannot read " + path);
        std::vector<Token> tokens = Lexer({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, path).All();
        tokens.pop_back();  // its end
        t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(p_), tokens.begin(), tokens.end());
    }

    void Strings(uint32_t type) {
        ExpectBegin();
        while (More()) {
            uint16_t id = Id();
            SkipComma();
            std::string text = String();
            if (text.size() > 254) Fail("string " + std::to_string(id) + " longer than 254 bytes");
            auto& bundle = strings_[{type, id / 16 + 1}];
            if (bundle.count(id % 16)) Fail("string " + std::to_string(id) + " defined twice");
            bundle[id % 16] = text;
        }
        ExpectEnd();
    }

    void EmitBundle(uint32_t type, uint32_t id, const std::map<int, std::string>& strings) {
        std::vector<unsigned char> b = {uint8_t(codePage_), uint8_t(codePage_ >> 8)};
        for (int slot = 0; slot < 16; ++slot) {
            auto it = strings.find(slot);
            std::string s = it == strings.end() ? "" : it->second;
            b.push_back(uint8_t(s.size() + 1));
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
        }
        Add(type, id, std::move(b));
    }

    void MenuItems(std::vector<os2::MenuTemplateItem>* items) {
        ExpectBegin();
        while (More()) {
            os2::MenuTemplateItem item;
            bool submenu = IsWord("SUBMENU");
            if (!submenu && !IsWord("MENUITEM")) Fail("MENUITEM or SUBMENU expected");
            Take();
            if (!submenu && IsWord("SEPARATOR")) {
                Take();
                item.style = 0x4;  // MIS_SEPARATOR
                item.id = 0xFFFF;
                items->push_back(item);
                continue;
            }
            item.text = String();
            SkipComma();
            item.id = Id();
            Style style, attribute;
            SkipComma();
            if (AtValue()) style = Expr();
            SkipComma();
            if (AtValue()) attribute = Expr();
            item.style = uint16_t(style.Apply(submenu ? 0x11 : 0x1));  // MIS_TEXT, with MIS_SUBMENU
            item.attribute = uint16_t(attribute.Apply(0));
            if (submenu) {
                item.style |= os2::kMenuItemSubmenu;
                MenuItems(&item.submenu);
            }
            items->push_back(std::move(item));
        }
        ExpectEnd();
    }

    void Menu() {
        uint16_t id = Id();
        os2::MenuTemplate menu;
        menu.codePage = codePage_;
        MenuItems(&menu.items);
        Add(RT_MENU, id, os2::EncodeMenuTemplate(menu));
    }

    void Accelerators() {
        uint16_t id = Id();
        ExpectBegin();
        std::vector<uint16_t> entries;
        while (More()) {
            uint16_t fs = 0, key;
            if (Peek().kind == Token::String) {
                std::string k = Take().text;
                if (k.size() == 2 && k[0] == '^') { fs = 0x1 | 0x10; key = static_cast<unsigned char>(k[1]); }
                else if (k.size() == 1) { fs = 0x1; key = static_cast<unsigned char>(k[0]); }
                else Fail("an accelerator key string is one character or ^ and one");
            } else {
                key = Id();
                fs = 0;
            }
            SkipComma();
            uint16_t cmd = Id();
            SkipComma();
            if (AtValue()) fs = uint16_t(fs | Number());
            if (!(fs & (0x1 | 0x2 | 0x4))) fs |= 0x2;  // a number alone is a virtual key
            entries.insert(entries.end(), {fs, key, cmd});
        }
        ExpectEnd();
        std::vector<unsigned char> b;
        auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
        u16(uint16_t(entries.size() / 3));
        u16(codePage_);
        for (uint16_t v : entries) u16(v);
        Add(RT_ACCELTABLE, id, std::move(b));
    }

    void Image(uint32_t type, uint16_t kind) {
        uint16_t id = Id();
        SkipComma();
        std::string path = Path(String());
        int hotX = 0, hotY = 0;
        if (IsWord("HOTSPOT")) {
            Take();
            hotX = int(Number());
            SkipComma();
            hotY = int(Number());
        }
        std::string error;
        std::vector<unsigned char> data = rc::EncodeImage(path, kind, hotX, hotY, &error);
        if (data.empty()) Fail(error);
        Add(type, id, std::move(data));
    }

    void Data() {
        uint16_t id = Id();
        ExpectBegin();
        std::vector<unsigned char> b;
        while (More()) {
            if (Peek().kind == Token::String) {
                std::string s = Take().text;
                b.insert(b.end(), s.begin(), s.end());
            } else {
                bool isLong = Peek().kind == Token::Number && Peek().longNumber;
                int64_t v = Number();
                for (int k = 0; k < (isLong ? 4 : 2); ++k) b.push_back(uint8_t(v >> (8 * k)));
            }
            SkipComma();
        }
        ExpectEnd();
        Add(RT_RCDATA, id, std::move(b));
    }

    static void PutU16(std::vector<unsigned char>& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }

    // Rows {window id, subtable id, extended-help panel}, ended by a zero row.
    void HelpTable() {
        uint16_t id = Id();
        ExpectBegin();
        std::vector<unsigned char> b;
        while (More()) {
            if (!IsWord("HELPITEM")) Fail("HELPITEM expected");
            Take();
            for (int k = 0; k < 3; ++k) {
                SkipComma();
                uint16_t v = Id();
                if (k == 0 && v == 0) Fail("window id 0 ends a help table");
                PutU16(b, v);
            }
        }
        ExpectEnd();
        for (int k = 0; k < 3; ++k) PutU16(b, 0);
        Add(RT_HELPTABLE, id, std::move(b));
    }

    // The item size in words, then rows {control id, panel, ...}, ended by a zero id.
    void HelpSubtable() {
        uint16_t id = Id();
        uint16_t size = 2;
        if (IsWord("SUBITEMSIZE")) {
            Take();
            size = Id();
            if (size < 2) Fail("SUBITEMSIZE is 2 or more");
        }
        ExpectBegin();
        std::vector<unsigned char> b;
        PutU16(b, size);
        while (More()) {
            if (!IsWord("HELPSUBITEM")) Fail("HELPSUBITEM expected");
            Take();
            for (uint16_t k = 0; k < size; ++k) {
                SkipComma();
                uint16_t v = Id();
                if (k == 0 && v == 0) Fail("control id 0 ends a help subtable");
                PutU16(b, v);
            }
        }
        ExpectEnd();
        PutU16(b, 0);
        Add(RT_HELPSUBTABLE, id, std::move(b));
    }

    // PRESPARAMS and CTLDATA after a window item.
    void ItemExtras(os2::DialogTemplateItem* item) {
        std::vector<unsigned char> params;
        auto u32 = [](std::vector<unsigned char>& b, uint32_t v) { for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k))); };
        for (;;) {
            if (IsWord("PRESPARAMS")) {
                Take();
                uint32_t id = uint32_t(Number());
                std::vector<unsigned char> value;
                do {
                    SkipComma();
                    if (Peek().kind == Token::String) {
                        std::string s = Take().text;
                        value.insert(value.end(), s.begin(), s.end());
                        value.push_back(0);
                    } else {
                        u32(value, uint32_t(Number()));
                    }
                } while (IsPunct(",") && (Peek(1).kind == Token::String || Peek(1).kind == Token::Number));
                u32(params, id);
                u32(params, uint32_t(value.size()));
                params.insert(params.end(), value.begin(), value.end());
            } else if (IsWord("CTLDATA")) {
                Take();
                do {
                    SkipComma();
                    if (Peek().kind == Token::String) {
                        std::string s = Take().text;
                        item->ctlData.insert(item->ctlData.end(), s.begin(), s.end());
                        item->ctlData.push_back(0);
                    } else {
                        int64_t v = Number();
                        item->ctlData.push_back(uint8_t(v));
                        item->ctlData.push_back(uint8_t(v >> 8));
                    }
                } while (IsPunct(","));
            } else {
                break;
            }
        }
        if (!params.empty()) {
            u32(item->presParams, uint32_t(params.size()));
            item->presParams.insert(item->presParams.end(), params.begin(), params.end());
        }
    }

    void Geometry(os2::DialogTemplateItem* item) {
        auto coordinate = [&] {
            SkipComma();
            int64_t v = Number();
            if (v < -32768 || v > 32767) Fail("position or size out of range");
            return int16_t(v);
        };
        item->x = coordinate();
        item->y = coordinate();
        item->cx = coordinate();
        item->cy = coordinate();
    }

    std::string ClassName() {
        if (Peek().kind == Token::String) return Take().text;
        std::string name;
        if (Peek().kind == Token::Word && rc::LookUpClassName(Peek().text, &name)) { Take(); return name; }
        Fail("class name expected");
    }

    struct Shortcut { const char* word; const char* cls; uint32_t style; };

    os2::DialogTemplateItem Control() {
        static const Shortcut shortcuts[] = {
            {"COMBOBOX", "#2", 0x20000}, {"SPINBUTTON", "#32", 0x10 | 0x20000},
            {"LTEXT", "#5", 0x1 | 0x0000 | 0x10000}, {"CTEXT", "#5", 0x1 | 0x100 | 0x10000},
            {"RTEXT", "#5", 0x1 | 0x200 | 0x10000}, {"PUSHBUTTON", "#3", 0x0 | 0x20000},
            {"DEFPUSHBUTTON", "#3", 0x400 | 0x20000}, {"AUTOCHECKBOX", "#3", 0x2 | 0x20000},
            {"AUTORADIOBUTTON", "#3", 0x4 | 0x20000}, {"ENTRYFIELD", "#6", 0x8 | 0x4 | 0x20000},
            {"LISTBOX", "#7", 0x20000}, {"GROUPBOX", "#5", 0x2},
            {"MLE", "#10", 0x20000}, {"SHADEDBOX", "BpmccShadedBox", 0}, {"CCRADIOBUTTON", "BpmccRadioButton", 0x4 | 0x20000},
        };
        const uint32_t WS_VISIBLE = 0x80000000;
        os2::DialogTemplateItem item;
        Token word = Take();
        if (word.text == "CONTROL") {
            item.text = String();
            SkipComma();
            item.id = Id();
            Geometry(&item);
            SkipComma();
            item.className = ClassName();
            SkipComma();
            Style style;
            if (AtValue()) style = Expr();
            item.style = style.Apply(WS_VISIBLE);
        } else {
            const Shortcut* shortcut = nullptr;
            for (const auto& s : shortcuts)
                if (word.text == s.word) shortcut = &s;
            if (!shortcut) { --p_; Fail("control expected, not " + word.text); }
            item.text = String();
            SkipComma();
            item.id = Id();
            Geometry(&item);
            SkipComma();
            Style style;
            if (AtValue()) style = Expr();
            item.className = shortcut->cls;
            item.style = style.Apply(WS_VISIBLE | shortcut->style);
        }
        ItemExtras(&item);
        if (AtBegin()) Children(&item);
        return item;
    }

    void Children(os2::DialogTemplateItem* parent) {
        ExpectBegin();
        while (More()) parent->children.push_back(Control());
        ExpectEnd();
    }

    void Dialog() {
        uint16_t id = Id();
        ExpectBegin();
        if (!IsWord("DIALOG")) Fail("DIALOG expected");
        Take();
        os2::DialogTemplate dialog;
        dialog.codePage = codePage_;
        os2::DialogTemplateItem& d = dialog.dialog;
        d.className = "#1";
        d.text = String();
        SkipComma();
        d.id = Id();
        Geometry(&d);
        SkipComma();
        Style style, flags;
        if (AtValue()) style = Expr();
        SkipComma();
        if (AtValue()) flags = Expr();
        d.style = style.Apply(0x10 | 0x80 | 0x10000000 | 0x04000000);  // FS_NOBYTEALIGN FS_DLGBORDER WS_CLIPSIBLINGS WS_SAVEBITS
        d.createFlags = flags.Apply(0);
        ItemExtras(&d);
        if (AtBegin()) Children(&d);
        ExpectEnd();
        Add(RT_DIALOG, id, os2::EncodeDialogTemplate(dialog));
    }

    std::vector<Token> t_;
    size_t p_ = 0;
    int includes_ = 0;
    std::string file_, dir_;
    std::map<std::string, int64_t> defines_;
    uint16_t codePage_ = 850;
    std::map<std::pair<uint32_t, uint32_t>, std::map<int, std::string>> strings_;
    std::vector<Resource> out_;

public:
    std::vector<std::string> files_;
};

std::string Generate(const std::string& module, const std::string& source, const std::vector<Resource>& resources) {
    std::ostringstream o;
    o << "// Generated by twrc from " << source << "; do not edit.\n";
    o << "#include \"os2/internal/ResourceRegistry.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        o << "const unsigned char resource" << i << "[] = {";
        const auto& d = resources[i].data;
        for (size_t k = 0; k < d.size(); ++k) o << (k % 24 == 0 ? "\n    " : "") << unsigned(d[k]) << ",";
        if (d.empty()) o << "0";
        o << "\n};\n";
    }
    o << "\nconst os2::ResourceRecord records[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i)
        o << "    {" << resources[i].type << ", " << resources[i].id << ", resource" << i << ", " << resources[i].data.size() << "},\n";
    if (resources.empty()) o << "    {0, 0, nullptr, 0},\n";
    o << "};\n\n";
    o << "struct Registration {\n";
    o << "    Registration() { os2::RegisterModuleResources(\"" << module << "\", records, " << resources.size() << "); }\n";
    o << "    ~Registration() { os2::UnregisterModuleResources(\"" << module << "\"); }\n";
    o << "} registration;\n\n}  // namespace\n";
    return o.str();
}

int Usage() {
    std::fprintf(stderr, "usage: twrc --module NAME|--executable --output FILE.cpp [--depfile FILE.d] DESCRIPTION.rc\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module, output, depfile, input;
    bool haveModule = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--module" && i + 1 < argc) { module = argv[++i]; haveModule = true; }
        else if (a == "--executable") { module.clear(); haveModule = true; }
        else if (a == "--output" && i + 1 < argc) output = argv[++i];
        else if (a == "--depfile" && i + 1 < argc) depfile = argv[++i];
        else if (!a.empty() && a[0] != '-' && input.empty()) input = a;
        else return Usage();
    }
    if (!haveModule || output.empty() || input.empty()) return Usage();
    for (char c : module)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            std::fprintf(stderr, "twrc: bad module name\n");
            return 2;
        }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "twrc: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t slash = input.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : input.substr(0, slash);
    try {
        Parser parser(Lexer(text, input).All(), input, dir);
        std::vector<Resource> resources = parser.Run();
        std::string generated = Generate(module, input, resources);
        std::string temporary = output + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary);
            out << generated;
            if (!out) throw Error("cannot write " + output);
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0) throw Error("cannot write " + output);
        if (!depfile.empty()) {
            std::ofstream dep(depfile);
            // The description itself is listed too: a depfile without
            // inputs reads as missing and would rebuild on every run.
            dep << output << ": " << input;
            for (const auto& f : parser.files_) dep << " \\\n  " << f;
            dep << "\n";
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
