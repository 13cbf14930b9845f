// A mirror that owns one record of the window's tree container. The reader
// thread builds, inserts, moves and removes the record with messages sent
// to the container (which the window thread carries out). The record's text
// is painted by the window thread, so once the record is in the container
// only the window thread replaces it (PendingTexts, ShowText).
#pragma once
#include "ftpmon/MirrorItem.h"
#include "os2/pmcontainer.h"
#include "os2/pmwin.h"
#include <atomic>
#include <string>

namespace connview {

class ContainerRecord : public MirrorItem {
public:
    // Allocates the record (no text, no icon) and adds itself to the
    // window's mirror list.
    ContainerRecord(ULONG objectId, BYTE objectType, HWND container, ContainerRecord* parent);
    // Takes the record out of the container, frees it and its text, and
    // leaves the mirror list; records that hung under it go to the top level.
    ~ContainerRecord() override;

    // Allocates the record with a text (null: none) and an icon, and shows
    // it when it has a text.
    void Insert(const char* text, HPOINTER icon);
    // Takes the record out of the container and frees it.
    void Remove();
    // Inserts the record, or redraws it when it is in the container. A
    // refused insertion (a parent that is not in yet) is tried again later.
    void Refresh();
    // The record's text (null: none).
    void SetText(const char* text);
    void SetIcon(HPOINTER icon);
    // Moves the record under another record (null: the top level).
    void SetParent(ContainerRecord* parent);
    // The order of insertion and moves: CMA_END, CMA_FIRST or a sibling record.
    void SetOrder(PRECORDCORE order);

    // Window thread: replace the text or the icon of the inserted record
    // and redraw it.
    void ShowText(const std::string& text);
    void ShowIcon(HPOINTER icon);

    bool Inserted() const { return inserted_.load(); }
    ContainerRecord* Parent() const { return parent_; }
    PMINIRECORDCORE Record() const { return record_; }
    // The text last asked for (reader thread).
    const std::string& Text() const { return wanted_; }

private:
    void ReplaceTextDirectly();
    void RetryChildren();
    // Takes the record out of the container (it stays allocated).
    void TakeOut();
    // The container took the records below this one out with it.
    void MarkBranchOut();
    template <class F> void ForEachChild(F f);

    std::atomic<bool> inserted_{false};  // written by the reader, read by the window thread
    HWND container_;
    PMINIRECORDCORE record_ = nullptr;  // allocated by the container
    PRECORDCORE insertOrder_;
    ContainerRecord* parent_;           // null for the top level
    char* text_ = nullptr;              // the record's text (pszIcon), owned here
    std::string wanted_;                // the newest text asked for
    bool hasText_ = false;
};

}  // namespace connview
