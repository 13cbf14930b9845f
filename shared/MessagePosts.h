// Internals shared by the message posts and the message line.
#pragma once
#include "tarncore/tarncore.h"
#include <mutex>

namespace tw {

// Held from writing a text into AppData to the end of its post, so that
// posts from several threads do not mix texts and keep their order in the
// histories and logs. Recursive: a post calls the message line.
std::recursive_mutex& PostLock();

// Timer of the info bar that hides the message line.
constexpr ULONG kMsgLineTimer = 12;
// Message classes of AppData 24972.
constexpr ULONG kClassError = 8, kClassWarn = 4, kClassInfoShown = 2, kClassInfoHidden = 1;

// The active directory window's data, or nullptr.
DirWndData* ActivePane();
// The other pane of a pane, or nullptr.
DirWndData* OtherPane(DirWndData* pdwd);
// The show factor of the next message line (1 to 3).
void SetShowFactor(int factor);
int ShowFactor();

// Sounds of the three classes.
enum class SoundKind { Error, Warning, Info };
void SoundMessage(SoundKind kind);
void BeepMessage(SoundKind kind);

// Moves the history one place down and puts text at entry 0.
template <size_t N, size_t L> void PushHistory(char (&hist)[N][L], const char* text);

}  // namespace tw

#include "shared/TextUtil.h"
#include <cstring>
template <size_t N, size_t L> void tw::PushHistory(char (&hist)[N][L], const char* text) {
    std::memmove(hist[1], hist[0], (N - 1) * L);
    CopyText(hist[0], L, text);
}
