// The headless desk: TARNCORE's Ui without a window system. Windows are the
// handles the program hands in; the desk keeps their text, colours, size and
// visibility, records posted messages and boxes, and answers boxes from a
// script (first the scripted answers, then the default button).
#pragma once
#include "Ui.h"
#include <deque>
#include <map>
#include <mutex>

namespace tw {

class HeadlessUi : public Ui {
public:
    struct Window {
        std::string text;
        bool visible = true;
        LONG fore = -1, back = -1, cx = 0, cy = 0;
        std::map<ULONG, std::string> items;
        std::map<LONG, ULONG> words;
        std::map<ULONG, ULONG> timers;
    };
    struct Posted { HWND hwnd; ULONG msg, mp1, mp2; };
    struct Box { std::string title, text; ULONG style; MsgBoxView view; ULONG answer; };

    // Script: the next boxes answer these ids in order.
    void ScriptAnswers(std::initializer_list<ULONG> answers);
    std::vector<Box> Boxes();
    std::vector<Posted> PostedMessages();
    Window WindowState(HWND hwnd);
    void SetWindowWord(HWND hwnd, LONG index, ULONG value);
    void DestroyWindow(HWND hwnd);
    void Clear();
    int Alarms() const;
    void RegisterMessage(HMODULE hmod, ULONG id, const std::string& text);

    ULONG MessageBox(HWND parent, HWND owner, const std::string& text, const std::string& title, ULONG id,
                     ULONG style) override;
    USHORT RunMsgBox(HWND owner, const MsgBoxView& view) override;
    bool PostMsg(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override;
    bool IsWindow(HWND hwnd) override;
    bool IsVisible(HWND hwnd) override;
    void Show(HWND hwnd, bool show, bool toTop) override;
    void SetSize(HWND hwnd, LONG cx, LONG cy) override;
    void QuerySize(HWND hwnd, LONG* cx, LONG* cy) override;
    void SetText(HWND hwnd, const std::string& text) override;
    std::string QueryText(HWND hwnd) override;
    void SetItemText(HWND dlg, ULONG item, const std::string& text) override;
    void SetColors(HWND hwnd, LONG fore, LONG back) override;
    void Invalidate(HWND) override {}
    void StartTimer(HWND hwnd, ULONG id, ULONG ms) override;
    void StopTimer(HWND hwnd, ULONG id) override;
    ULONG QueryWindowULong(HWND hwnd, LONG index) override;
    void Alarm(ULONG style) override;
    void Beep(ULONG, ULONG) override {}
    HAB Initialize() override;
    HMQ CreateMsgQueue(HAB hab, LONG cmsg) override;
    bool DestroyMsgQueue(HMQ hmq) override;
    bool Terminate(HAB hab) override;
    ULONG LoadMessage(HAB hab, HMODULE hmod, ULONG id, char* buf, ULONG cb) override;
    bool LastError(ULONG*, std::string*, std::string*) override { return false; }
    LONG SysValue(LONG id) override { return id == 20 ? 1024 : id == 30 ? 20 : 0; }

private:
    ULONG NextAnswer(ULONG fallback);
    mutable std::mutex mutex_;  // guards everything below
    std::map<HWND, Window> windows_;
    std::vector<HWND> destroyed_;
    std::vector<Posted> posted_;
    std::vector<Box> boxes_;
    std::deque<ULONG> answers_;
    std::map<std::pair<HMODULE, ULONG>, std::string> messages_;
    ULONG nextHab_ = 1, nextHmq_ = 1;
    int alarms_ = 0;
};

// The process's headless desk (also the default Ui without a window system).
HeadlessUi& Headless();

}  // namespace tw
