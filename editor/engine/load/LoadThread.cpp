#include "LoadThread.h"

#include <cstring>
#include <thread>
#include "EngineContext.h"
#include "TextStore.h"
#include "WindowServices.h"
#include "os2.h"

namespace qp {
namespace {

struct LoadRecord {
    LONG mWnd, eWnd, eBuf;
};

LONG BufferIndexOf(MainWindow* main, const EditBuffer* buf) {
    for (LONG i = 0; i < kBuffersPerMain; ++i)
        if (main->BufAllocated[i] && main->EditBuffers[i] == buf) return i;
    return -1;
}

std::string ErrorText(LONG rc) {
    switch (rc) {
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 32: return "The file is in use by another process.";
    case 87: return "The parameter is incorrect.";
    default: return "Error " + std::to_string(rc) + ".";
    }
}

void LoadFileThread(LoadRecord rec) {
    MainWindow* main = MainOfSlot(rec.mWnd);
    EditBuffer* buf = BufferAt(main, rec.eBuf);
    EditCursor* cur = main ? main->EditCursors[rec.eWnd] : nullptr;
    const LoadNotices& notices = LoadThreadNotices();
    if (main && buf && cur) {
        buf->Displayed = 0;
        buf->LoadingFile = 1;
        buf->Wrapping = 0;
        cur->eBuf = rec.eBuf;
        LoadOptions options = LoadThreadOptions();
        options.mainIndex = rec.mWnd;
        LONG rc = LoadFile(buf, buf->FileName, options);
        buf->LoadingFile = 0;
        if (rc == LoadOk && !main->Closing) {
            if (!AllocLineTags(buf)) {
                // Without line marks the buffer cannot be shown: close the
                // window as for any other shortage of memory.
                rc = LoadNoMemory;
            } else {
                if (notices.display) notices.display(rec.mWnd, rec.eWnd, rec.eBuf);
                buf->Displayed = 1;
                // A replay of the keyboard macro goes on in the new text, on
                // the window thread: this thread only asks for it.
                if (cur->MacroPlaying.load() && notices.playMacro) notices.playMacro(rec.mWnd, rec.eWnd);
            }
        }
        if (rc == LoadNoMemory) {
            if (notices.closeMain) notices.closeMain(rec.mWnd);
        } else if (rc == LoadCancelled || rc == LoadOpenFailed) {
            if (notices.closeEditWindow && main->EWndCount > 1) notices.closeEditWindow(rec.mWnd, rec.eWnd);
        } else if (rc != LoadOk) {
            std::string text = std::string("File:\r") + buf->FileName + "\r\r" + ErrorText(rc);
            if (notices.loadError) notices.loadError(rec.mWnd, rec.eWnd, rec.eBuf, "File load error", text);
        }
    }
    if (buf && buf->LoadSem) DosPostEventSem(buf->LoadSem);
    EditorThreadCount().fetch_sub(1);
}

}  // namespace

LoadNotices& LoadThreadNotices() {
    static LoadNotices n;
    return n;
}

LoadOptions& LoadThreadOptions() {
    static LoadOptions o;
    return o;
}

std::atomic<LONG>& EditorThreadCount() {
    static std::atomic<LONG> count{0};
    return count;
}

BOOL StartLoadFileThread(EditBuffer* buf, const std::string& name) {
    if (!buf || buf->mWnd < 0 || buf->mWnd >= kMainWindowSlots || buf->eWnd < 0 ||
        buf->eWnd >= kEditWindowsPerMain)
        return 0;
    MainWindow* main = MainOfSlot(buf->mWnd);
    LONG index = main ? BufferIndexOf(main, buf) : -1;
    if (index < 0 || name.empty() || name.size() >= kFileNameSize) {
        buf->LoadingFile = 0;
        buf->Displayed = 0;
        return 0;
    }
    if (static_cast<const void*>(name.c_str()) != static_cast<const void*>(buf->FileName)) {
        std::memset(buf->FileName, 0, sizeof buf->FileName);
        std::memcpy(buf->FileName, name.data(), name.size());
    }
    if (!buf->LoadSem && DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE) != NO_ERROR) return 0;
    ULONG posts = 0;
    DosResetEventSem(buf->LoadSem, &posts);
    buf->LoadingFile = 1;
    EditorThreadCount().fetch_add(1);
    try {
        std::thread(LoadFileThread, LoadRecord{buf->mWnd, buf->eWnd, index}).detach();
    } catch (const std::system_error&) {
        EditorThreadCount().fetch_sub(1);
        buf->LoadingFile = 0;
        return 0;
    }
    return 1;
}

BOOL ReloadBufferFromFile(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf, const std::string& name) {
    MainWindow* main = MainOfSlot(mWnd);
    EditBuffer* buf = BufferAt(main, eBuf);
    if (!buf) return 0;
    Windows().ClearStatusMessage(main, 1);
    if (!buf->LoadSem && DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE) != NO_ERROR) return 0;
    ULONG posts = 0;
    DosResetEventSem(buf->LoadSem, &posts);
    buf->Reloaded = 0;
    if (!buf->ReadOnly && buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
    FreeBufferText(buf);
    if (!ResetBufferText(buf)) return 0;
    buf->Reloaded = 1;
    buf->mWnd = mWnd;
    buf->eWnd = eWnd;
    if (cur) cur->StackDepth = 0;
    buf->AutosaveName[0] = 0;
    buf->FileOnDisk = 0;
    if (StartLoadFileThread(buf, name)) {
        // The marks and the repaint below need the load's result: wait for
        // the thread to post, not for a fixed time.
        while (DosWaitEventSem(buf->LoadSem, 5000) == ERROR_TIMEOUT) {
        }
    }
    if (cur) cur->MarkedCount = 0;
    if (main->EditWnds[eWnd] && main->TextViews[eWnd]) Windows().RepaintEditWindow(main->TextViews[eWnd], eWnd, 1);
    return 1;
}

}  // namespace qp
