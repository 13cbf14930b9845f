// How the start-up code tells the user about a problem: a message box with
// a text, a title, an icon and buttons. The window code supplies the real
// box; tests record what would be shown.
#pragma once
#include <functional>
#include <string>

namespace quillpad {

enum class NoticeIcon { Error, Warning, Information };
enum class NoticeButtons { Ok, Cancel };

struct Notice {
    std::string text;
    std::string title;
    NoticeIcon icon = NoticeIcon::Error;
    NoticeButtons buttons = NoticeButtons::Ok;
    int helpId = 0;
};

using NoticeSink = std::function<void(const Notice&)>;

}  // namespace quillpad
