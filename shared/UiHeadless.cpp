// The headless desk.
#include "UiHeadless.h"
#include <algorithm>
#include <cstring>

namespace tw {

// Keeps an in-memory picture of windows, posted messages and boxes, so code that calls the Ui can
// run and be inspected without a screen. Setters write into the window map under one mutex, and
// tests or the exported functions at the end read the results back as copies. Boxes draw their
// answer from a queue filled beforehand and are recorded together with that answer. The single
// desk is created on first use and never deleted, so references to it stay valid.
HeadlessUi& Headless() {
    static HeadlessUi* desk = new HeadlessUi;  // used until process end, also by exiting threads
    return *desk;
}

// Appends to the queue, so answers left from an earlier call are used first.
void HeadlessUi::ScriptAnswers(std::initializer_list<ULONG> answers) {
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}
std::vector<HeadlessUi::Box> HeadlessUi::Boxes() { std::lock_guard lock(mutex_); return boxes_; }
std::vector<HeadlessUi::Posted> HeadlessUi::PostedMessages() { std::lock_guard lock(mutex_); return posted_; }
// Looks up with find, so asking about an unknown handle returns the defaults (visible, colours -1,
// size 0) without creating an entry.
HeadlessUi::Window HeadlessUi::WindowState(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? Window{} : it->second;
}
void HeadlessUi::SetWindowWord(HWND hwnd, LONG index, ULONG value) {
    std::lock_guard lock(mutex_);
    windows_[hwnd].words[index] = value;
}
// Remembers the handle besides erasing its entry, because IsWindow decides by the destroyed list
// alone.
void HeadlessUi::DestroyWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    windows_.erase(hwnd);
    destroyed_.push_back(hwnd);
}
// Registered message texts and the handle counters survive this; destroyed handles count as
// windows again.
void HeadlessUi::Clear() {
    std::lock_guard lock(mutex_);
    windows_.clear(); destroyed_.clear(); posted_.clear(); boxes_.clear(); answers_.clear();
    alarms_ = 0;
}
int HeadlessUi::Alarms() const { std::lock_guard lock(mutex_); return alarms_; }
void HeadlessUi::RegisterMessage(HMODULE hmod, ULONG id, const std::string& text) {
    std::lock_guard lock(mutex_);
    messages_[{hmod, id}] = text;
}

// The caller must already hold mutex_. Locking here as well would deadlock, since std::mutex is
// not recursive.
ULONG HeadlessUi::NextAnswer(ULONG fallback) {
    if (answers_.empty()) return fallback;
    ULONG a = answers_.front();
    answers_.pop_front();
    return a;
}

ULONG HeadlessUi::MessageBox(HWND, HWND, const std::string& text, const std::string& title, ULONG, ULONG style) {
    std::lock_guard lock(mutex_);
    ULONG answer = NextAnswer(1);  // OK, or Yes/Enter, is the first button of every style
    // The low four bits of the style select the button set: 0x4024 & 0xF is 4, a Yes/No box. Such
    // a box has no button 1, so 1 becomes 6 (Yes), whether it was scripted or the fallback.
    if ((style & 0xF) == kMbYesNo && answer == 1) answer = 6;
    boxes_.push_back({title, text, style, {}, answer});
    return answer;
}

USHORT HeadlessUi::RunMsgBox(HWND, const MsgBoxView& view) {
    std::lock_guard lock(mutex_);
    // Without a script the box is ended as Enter would: the default button,
    // else the first one; with no button at all only Esc (2) ends it.
    ULONG fallback = view.defaultButton ? view.defaultButton
                     : view.buttons.empty() ? 2 : view.buttons.front().id;
    ULONG answer = NextAnswer(fallback);
    // The hint is not part of the joined text; it can be read from the recorded view.
    boxes_.push_back({"Interactive Message", view.line1 + "\n" + view.line2 + "\n" + view.line3, 0, view, answer});
    return USHORT(answer);
}

bool HeadlessUi::PostMsg(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) {
    if (!hwnd) return false;
    std::lock_guard lock(mutex_);
    // The message is only recorded; the desk delivers it to no window procedure.
    posted_.push_back({hwnd, msg, mp1, mp2});
    return true;
}

bool HeadlessUi::IsWindow(HWND hwnd) {
    if (!hwnd) return false;
    std::lock_guard lock(mutex_);
    // A handle the desk has never seen counts as a window, since the program supplies its own
    // handles.
    return std::find(destroyed_.begin(), destroyed_.end(), hwnd) == destroyed_.end();
}
bool HeadlessUi::IsVisible(HWND hwnd) {
    // IsWindow takes and releases the mutex itself, so it has to run before the lock below.
    if (!IsWindow(hwnd)) return false;
    std::lock_guard lock(mutex_);
    return windows_[hwnd].visible;
}
void HeadlessUi::Show(HWND hwnd, bool show, bool) { std::lock_guard lock(mutex_); if (hwnd) windows_[hwnd].visible = show; }
void HeadlessUi::SetSize(HWND hwnd, LONG cx, LONG cy) {
    std::lock_guard lock(mutex_);
    if (!hwnd) return;
    windows_[hwnd].cx = cx;
    windows_[hwnd].cy = cy;
}
void HeadlessUi::QuerySize(HWND hwnd, LONG* cx, LONG* cy) {
    std::lock_guard lock(mutex_);
    // An unknown handle gets a default entry here, so its size reads as 0 by 0.
    Window& w = windows_[hwnd];
    *cx = w.cx;
    *cy = w.cy;
}
void HeadlessUi::SetText(HWND hwnd, const std::string& text) { std::lock_guard lock(mutex_); if (hwnd) windows_[hwnd].text = text; }
std::string HeadlessUi::QueryText(HWND hwnd) { std::lock_guard lock(mutex_); return windows_[hwnd].text; }
void HeadlessUi::SetItemText(HWND dlg, ULONG item, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (dlg) windows_[dlg].items[item] = text;
}
void HeadlessUi::SetColors(HWND hwnd, LONG fore, LONG back) {
    std::lock_guard lock(mutex_);
    if (!hwnd) return;
    if (fore >= 0) windows_[hwnd].fore = fore;
    if (back >= 0) windows_[hwnd].back = back;
}
// Only the interval is stored and nothing ever fires; starting the same id again replaces its
// interval.
void HeadlessUi::StartTimer(HWND hwnd, ULONG id, ULONG ms) { std::lock_guard lock(mutex_); windows_[hwnd].timers[id] = ms; }
void HeadlessUi::StopTimer(HWND hwnd, ULONG id) { std::lock_guard lock(mutex_); windows_[hwnd].timers.erase(id); }
ULONG HeadlessUi::QueryWindowULong(HWND hwnd, LONG index) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return 0;
    auto w = it->second.words.find(index);
    return w == it->second.words.end() ? 0 : w->second;
}
void HeadlessUi::Alarm(ULONG) { std::lock_guard lock(mutex_); ++alarms_; }
HAB HeadlessUi::Initialize() { std::lock_guard lock(mutex_); return nextHab_++; }
// Handles count up from 1, which leaves 0 free to mean failure.
HMQ HeadlessUi::CreateMsgQueue(HAB hab, LONG) { std::lock_guard lock(mutex_); return hab ? nextHmq_++ : 0; }
bool HeadlessUi::DestroyMsgQueue(HMQ hmq) { return hmq != 0; }
bool HeadlessUi::Terminate(HAB hab) { return hab != 0; }

ULONG HeadlessUi::LoadMessage(HAB, HMODULE hmod, ULONG id, char* buf, ULONG cb) {
    std::lock_guard lock(mutex_);
    auto it = messages_.find({hmod, id});
    // The test for cb == 0 must come before the subtraction below, where cb - 1 would wrap to a
    // huge size.
    if (it == messages_.end() || cb == 0) return 0;
    // Keeps one byte for the terminator: a text of 10 characters with cb 8 copies 7, ends at
    // buf[7] and returns 7.
    size_t n = std::min<size_t>(it->second.size(), cb - 1);
    std::memcpy(buf, it->second.data(), n);
    buf[n] = 0;
    return ULONG(n);
}

}  // namespace tw

// Exports for a program that loads TARNCORE as a module and runs without a
// window system: it registers its message table and reads its windows back.
extern "C" {
void APIENTRY TwHeadlessRegisterMessage(HMODULE hmod, ULONG id, PCSZ text) {
    tw::Headless().RegisterMessage(hmod, id, text ? text : "");
}
ULONG APIENTRY TwHeadlessQueryText(HWND hwnd, PSZ buf, ULONG cb) {
    std::string text = tw::Headless().QueryText(hwnd);
    // Without a buffer the full length is returned, terminator not counted; a text of 5 needs cb 6
    // to come back whole.
    if (!buf || cb == 0) return ULONG(text.size());
    size_t n = std::min<size_t>(text.size(), cb - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return ULONG(n);
}
void APIENTRY TwHeadlessSetWindowWord(HWND hwnd, LONG index, ULONG value) {
    tw::Headless().SetWindowWord(hwnd, index, value);
}
void APIENTRY TwHeadlessSetSize(HWND hwnd, LONG cx, LONG cy) { tw::Headless().SetSize(hwnd, cx, cy); }
}
