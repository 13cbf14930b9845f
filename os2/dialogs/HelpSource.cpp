// The help markup compiler: directives, paragraphs and [[id|text]] links
// into a help library, with every link and index term checked.
#include "os2/internal/HelpLibrary.h"
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace os2::help {

namespace {

// Digits alone are accepted, so signs and blanks fail, while leading zeros pass: "007" gives 7.
// The five-digit limit keeps strtol far from overflow; 70000 passes it but fails the range check.
// On failure *id keeps its old value.
bool ParseId(const std::string& s, USHORT* id) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < 1 || v > 65535) return false;
    *id = USHORT(v);
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Good for one Run: the lines fill lib_, ids_ and links_ in order, and success moves lib_ out. A
// link may name a panel further down, so targets are checked after the last line.
class Compiler {
public:
    bool Run(const std::string& text, HelpLibrary* out, std::string* error) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++line_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!Line(line)) {
                *error = "line " + std::to_string(line_) + ": " + why_;
                return false;
            }
        }
        // The last paragraph may have no blank line or .panel after it to close it.
        EndParagraph();
        for (const auto& [panel, target, at] : links_)
            if (!ids_.count(target)) {
                *error = "line " + std::to_string(at) + ": panel " + std::to_string(panel) + " links to missing panel " + std::to_string(target);
                return false;
            }
        for (auto& e : lib_.index)
            if (!ids_.count(e.panel)) {
                *error = "index term \"" + e.term + "\" has no panel";
                return false;
            }
        // A link without text takes its target's title, which may stand later in the source than
        // the link. The link check above must come first, because the result of Find is used
        // without a test.
        for (auto& p : lib_.panels)
            for (auto& r : p.runs)
                if (r.kind == HelpRun::Link && r.text.empty()) r.text = lib_.Find(r.target)->title;
        *out = std::move(lib_);
        return true;
    }

private:
    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }
    // Points into lib_.panels, so the next push_back there can leave the pointer stale.
    HelpPanel* Current() { return lib_.panels.empty() ? nullptr : &lib_.panels.back(); }

    // The untrimmed line decides: an indented .panel is text, and so is ".5 inch", as no letter
    // follows the dot. A ".*" line leaves an open paragraph open.
    bool Line(const std::string& line) {
        if (line.size() >= 2 && line[0] == '.' && std::isalpha(static_cast<unsigned char>(line[1]))) return Directive(line);
        if (line.compare(0, 2, ".*") == 0) return true;
        std::string text = Trim(line);
        if (text.empty()) {
            EndParagraph();
            return true;
        }
        HelpPanel* p = Current();
        if (!p) return Fail("text before the first .panel");
        // Source lines of one paragraph are joined by a blank, so "one" and "two" on two lines
        // read "one two".
        if (inParagraph_) AddText(*p, " ");
        inParagraph_ = true;
        return Text(*p, text);
    }

    bool Directive(const std::string& line) {
        size_t space = line.find(' ');
        // For ".panel 12 Printing" the blank is at 6, so word is the 5 characters "panel" and rest
        // is "12 Printing".
        std::string word = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        if (word == "title") {
            lib_.title = rest;
            return true;
        }
        if (word == "panel") {
            // Must run before the new panel is added, since the paragraph end goes to the last
            // panel in the library.
            EndParagraph();
            size_t sp = rest.find(' ');
            HelpPanel p;
            if (!ParseId(rest.substr(0, sp), &p.id)) return Fail(".panel needs an id from 1 to 65535");
            if (!ids_.insert(p.id).second) return Fail("panel " + std::to_string(p.id) + " defined twice");
            p.title = sp == std::string::npos ? "" : Trim(rest.substr(sp + 1));
            if (p.title.empty()) return Fail("panel " + std::to_string(p.id) + " has no title");
            lib_.panels.push_back(std::move(p));
            return true;
        }
        HelpPanel* p = Current();
        if (!p) return Fail("." + word + " before the first .panel");
        if (word == "name") {
            if (rest.empty() || rest.find(' ') != std::string::npos) return Fail(".name takes one word");
            if (lib_.FindByName(rest)) return Fail("name " + rest + " used twice");
            p->name = rest;
            return true;
        }
        if (word == "level") {
            USHORT level;
            // ParseId already refuses 0 and anything but digits, which leaves the upper limit to
            // test.
            if (!ParseId(rest, &level) || level > 9) return Fail(".level takes 1 to 9");
            p->level = level;
            return true;
        }
        if (word == "index") {
            if (rest.empty()) return Fail(".index needs a term");
            lib_.index.push_back({rest, p->id});
            return true;
        }
        return Fail("unknown directive ." + word);
    }

    // Extends a text run at the end instead of adding a second one, so the lines of a paragraph
    // gather in one run until a link or paragraph end comes between.
    void AddText(HelpPanel& p, const std::string& s) {
        if (!p.runs.empty() && p.runs.back().kind == HelpRun::Text) p.runs.back().text += s;
        else p.runs.push_back({HelpRun::Text, 0, s});
    }

    // Cuts one source line into text and links, so a link must close on its own line. In "see
    // [[12|Printing]] now" open is 4 and close is 17, inside is the 11 characters between, and the
    // scan goes on at 19.
    bool Text(HelpPanel& p, const std::string& text) {
        size_t at = 0;
        while (at < text.size()) {
            size_t open = text.find("[[", at);
            if (open == std::string::npos) {
                AddText(p, text.substr(at));
                break;
            }
            if (open > at) AddText(p, text.substr(at, open - at));
            size_t close = text.find("]]", open);
            if (close == std::string::npos) return Fail("a link without ]]");
            std::string inside = text.substr(open + 2, close - open - 2);
            size_t bar = inside.find('|');
            // "[[12]]" and "[[12|]]" both leave the text empty, which Run takes as a request for
            // the title.
            HelpRun link{HelpRun::Link, 0, bar == std::string::npos ? "" : Trim(inside.substr(bar + 1))};
            if (!ParseId(Trim(inside.substr(0, bar)), &link.target)) return Fail("a link needs a panel id: [[id]] or [[id|text]]");
            links_.push_back({p.id, link.target, line_});
            p.runs.push_back(std::move(link));
            at = close + 2;
        }
        return true;
    }

    // Does nothing when no paragraph is open, so several blank lines in a row give one paragraph
    // end.
    void EndParagraph() {
        HelpPanel* p = Current();
        if (inParagraph_ && p) p->runs.push_back({HelpRun::ParagraphEnd, 0, ""});
        inParagraph_ = false;
    }

    HelpLibrary lib_;
    std::set<USHORT> ids_;
    struct LinkAt {
        USHORT panel, target;
        int line;
    };
    std::vector<LinkAt> links_;
    bool inParagraph_ = false;
    int line_ = 0;
    std::string why_;
};

}  // namespace

bool CompileHelpSource(const std::string& text, HelpLibrary* out, std::string* error) {
    Compiler c;
    return c.Run(text, out, error);
}

}  // namespace os2::help
