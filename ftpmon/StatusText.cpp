/*
 * Turns a connection's state, error, reply and transfer facts into the record's text and the
 * window title. BuildConnectionView looks up the templates by string id and passes them through
 * ExpandStatus or ExpandTitle, which share one expander and differ in their limits and in what %f
 * and %t give. The error and reply lines are then appended under the same limit as the state text,
 * so a long state text leaves less room for them. Nothing is kept between calls.
 */
#include "ftpmon/StatusText.h"
#include "ftpmon/ErrorTable.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/StringIds.h"
#include <cstdio>

namespace connview {

namespace {

// Takes as much of the piece as still fits. With max 1023 and 1020 characters in out, a piece of
// ten gives its first three.
void AppendCut(std::string& out, std::string_view piece, size_t max) {
    if (out.size() >= max) return;
    out.append(piece.substr(0, max - out.size()));
}

std::string_view LastComponent(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

std::string Expand(std::string_view templ, const TransferFacts& facts, bool forTitle, size_t max) {
    std::string out;
    // Just an estimate that saves reallocations; the 32 leaves some room for numbers and words.
    out.reserve(std::min<size_t>(max, templ.size() + facts.path.size() + 32));
    for (size_t i = 0; i < templ.size() && out.size() < max; ++i) {
        char c = templ[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (++i >= templ.size()) break;  // a '%' at the very end gives nothing
        switch (templ[i]) {
        case '%': out.push_back('%'); break;
        case 'f': AppendCut(out, forTitle ? LastComponent(facts.path) : facts.path, max); break;
        case 'p':
            if (facts.position != 0) AppendCut(out, std::to_string(facts.position), max);
            break;
        case 's': AppendCut(out, SpeedText(facts.bytes, facts.elapsedMs), max); break;
        case 't':
            if (!forTitle) AppendCut(out, facts.listingKind != 0 ? "directory" : "file", max);
            break;
        default: break;  // both characters go
        }
    }
    return out;
}

}  // namespace

std::string SpeedText(LONG bytes, LONG elapsedMs) {
    const LONG seconds = elapsedMs / 1000, kilobytes = bytes / 1024;
    char text[32];
    // More than 1000 ms means seconds is at least 1, so neither division below can be by zero. The
    // last test is strict: 2048 bytes in 2000 ms fails it (2 < 2) and gives "1024" further down.
    if (elapsedMs > 1000 && bytes > 1024 && seconds < kilobytes) {
        // The first decimal of K / S, not the remainder's first digit.
        const LONG whole = kilobytes / seconds;
        // 5120 bytes in 3000 ms are 5 kilobytes in 3 seconds: whole is 1, the remainder 2, and 2 *
        // 10 / 3 gives 6, so "1.6k".
        const LONG tenth = LONG(int64_t(kilobytes % seconds) * 10 / seconds);
        std::snprintf(text, sizeof text, "%ld.%ldk", long(whole), long(tenth));
        return text;
    }
    // 3000 bytes in 5000 ms come here, as 5 < 2 failed above, and give "600". When no more bytes
    // than seconds have passed, the text stays empty.
    if (elapsedMs > 1000 && seconds < bytes) {
        std::snprintf(text, sizeof text, "%ld", long(bytes / seconds));
        return text;
    }
    return {};
}

std::string ExpandStatus(std::string_view templ, const TransferFacts& facts) {
    return Expand(templ, facts, false, kStatusTextMax);
}

std::string ExpandTitle(std::string_view templ, const TransferFacts& facts) {
    return Expand(templ, facts, true, kTitleTextMax);
}

ConnectionView BuildConnectionView(const ConnectionFacts& facts, const StringLookup& strings) {
    ConnectionView view;
    std::string templ;
    // The range is tested before the lookup because state 6 would otherwise find id 5006, the
    // transfer title.
    if (facts.state < 0 || facts.state >= kStateCount || !strings(kIdStateFirst + ULONG(facts.state), &templ))
        templ = "Unknown state";
    view.text = ExpandStatus(templ, facts.transfer);

    std::string titleTemplate;
    if (facts.state == 2 && facts.transfer.listingKind == 0 && strings(kIdTransferTitle, &titleTemplate))
        view.title = ExpandTitle(titleTemplate, facts.transfer);
    else
        view.title = kWindowTitle;

    if (facts.error != 0) {
        std::string errorText;
        // The code doubles as string id, so it must be a known FTP error before it is looked up,
        // or it could fetch some unrelated text.
        if (!IsFtpErrorCode(facts.error) || !strings(ULONG(facts.error), &errorText)) {
            char unknown[40];
            std::snprintf(unknown, sizeof unknown, "Unknown error #%04lx", (unsigned long)ULONG(facts.error));
            errorText = unknown;
        }
        AppendCut(view.text, "\nError: ", kStatusTextMax);
        AppendCut(view.text, errorText, kStatusTextMax);
        view.boxError = ErrorShowsBox(facts.error);
    }
    if (!facts.reply.empty()) {
        AppendCut(view.text, "\nMessage received: ", kStatusTextMax);
        AppendCut(view.text, facts.reply, kStatusTextMax);
    }
    return view;
}

}  // namespace connview
