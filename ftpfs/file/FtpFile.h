// An open remote file as the file requests see it: random-access reads and
// writes at a position over an FTP server that offers only sequential
// streams. The bytes seen are kept in 4096-byte pages (FilePages); one
// pooled FtpConnection, held from open to close, reads forward on its open
// transfer, reopens it at an offset when the wanted bytes lie behind, and
// sends the whole result back at the write-back (close or commit).
//
// Sizes: a file opened from a listing starts with the listed size as a hint
// (SizeKnown() false); reading learns the true end, and only a transfer
// that ends with a 2xx reply fixes it. A broken or aborted transfer is an
// error, never an end of the file. A file that is written learns its true
// end first, so that a write-back never cuts what the listing left out.
//
// A file open for reading that is read on from where the last read ended
// gets a receiving thread (FtpFileReceive.cpp): while a read copies its
// answer out of the pages, the transfer keeps receiving the next pages,
// at most kReleaseSpan bytes of pages in all (the memory bound of a long
// read). A read elsewhere, any other use of the file and its close end the
// thread; it also ends with the transfer.
//
// Thread use: one request at a time; the file requests hold OperationLock()
// for the length of each request on the file.
#pragma once
#include "ftpfs/listing/DirEntry.h"
#include "ftpfs/file/FilePages.h"
#include "ftpfs/file/FileHost.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/file/TransferReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skiffd {

class CancelToken;

class FtpFile : public Item {
public:
    static constexpr size_t kPathSize = 260;
    // A file forgets the pages far behind the reading point that it has not
    // changed (they can be read again).
    static constexpr int64_t kReleaseSpan = 1'500'000, kKeepBehind = 500'000;

    // Takes a connection from the host's pool (none when the pool has none:
    // HasConnection() tells) and locks the host's item while it lives.
    // `replace`: a created or replaced file, whose server content is
    // replaced at the write-back even when it stays empty. The host outlives
    // the file.
    FtpFile(FileHost& host, std::string path, int32_t writeAccess, int32_t openFlags, int64_t size, bool sizeKnown,
            bool replace);
    // Writes back what is left (its failure only traced), closes the
    // transfer, returns the connection and frees the pages.
    ~FtpFile() override;

    // Copies up to `count` bytes at the position into buffer and advances:
    // the bytes copied (fewer only at the known end), 0 at or beyond the
    // known end, -1 on failure (the server broke off or refused, no
    // connection).
    int Read(void* buffer, int count);
    // Writes `count` bytes at the position (padding with zero bytes from the
    // size up to it) and advances: count, or a negative value on failure.
    int Write(const void* bytes, int count);
    // Changes the size (-1: only asks): growth is padded with zero bytes, a
    // cut is sent at the write-back. The position stays. Answers the size,
    // -1 when the growth failed.
    int64_t SetSize(int64_t newSize);
    // Reads on until the end is known and puts the position there: the
    // size, or a negative value when the end could not be learned.
    int64_t SeekToEnd();
    bool AtEnd() const { return position_ == size_; }
    // Sends the changes (or the whole file) to the server; nothing for a
    // file opened for reading that is not to be replaced. 0, or -1 when the
    // file could not be stored completely (then the close answers 29).
    int WriteBack();
    // Forgets what the file's open and writes would change on the server
    // (an open whose caller gave up before it was told of it).
    void ForgetChanges();
    // The file existed on the server at its open: a store that replaces
    // its content goes to a temporary name in the same directory and is
    // renamed over the file only after the server confirmed it, so that a
    // store that breaks off (a full disk) leaves the old content whole.
    void SetExistsOnServer() { existsOnServer_ = true; }
    // The last upload failed because the server's disk is full (452, 552,
    // or a reply that says so).
    bool DiskFull() const { return diskFull_; }
    // The file holds the host's claim to write it (FileWriters.h) from its
    // open: given back once, at the close or at the end of the file.
    void HoldWriterClaim() { writerClaim_ = true; }
    void ReleaseWriterClaim();

    int64_t Position() const { return position_; }
    void SetPosition(int64_t position) { position_ = position; }
    int64_t Size() const { return size_; }
    int64_t ServerSize() const { return serverSize_; }
    bool SizeKnown() const { return sizeKnown_; }
    int32_t WriteAccess() const { return writeAccess_; }
    int32_t OpenFlags() const { return openFlags_; }
    const std::string& Path() const { return path_; }
    bool HasConnection() const { return connection_ != nullptr; }
    FileHost& Host() const { return host_; }
    // Bytes of page buffers held now (the memory bound of long reads).
    int64_t BytesHeld() const;
    // A receiving thread runs (or has ended and was not yet joined).
    bool Receiving() const { return receiving_ != nullptr; }

    // Dates, times and attribute of the file at open (FS_FILEINFO).
    DirEntry info;
    // Held by each request on the file for its duration.
    std::mutex& OperationLock() { return operation_; }
    // True for the first close only: the handle's reference is given up once.
    bool MarkClosed() { return !closed_.exchange(true); }
    bool Closed() const { return closed_.load(); }

private:
    // Fills every byte of [offset, offset + count) into the pages from the
    // server: ongoing once all are there; complete when the transfer ended
    // before them (the end of the file was reached); else failed.
    TransferResult FillPages(int64_t offset, int64_t count);
    // Receives into the rest of page `first` (where the open transfer
    // stands) and the empty pages after it that begin before `end` (up to
    // kRunPages pages), straight from the socket: ongoing once bytes came,
    // else how the transfer ended.
    TransferResult FillRun(size_t first, int64_t end);
    static constexpr int kRunPages = 16;
    // A fill that stopped at `reached` with the transfer's end: what
    // FillPages answers.
    TransferResult StoppedAt(TransferResult end, int64_t reached);
    // Reads `count` bytes from the transfer at `offset` into page memory
    // (`got` of them came): ongoing when all came, else how it ended.
    TransferResult ReadInto(uint8_t* into, int64_t offset, int count, int& got);
    // Makes the open read transfer stand at offset: ongoing; complete when
    // the file ends before the offset; else failed.
    TransferResult SkipTo(int64_t offset);
    // The end of the file was reached at `end` (a 2xx final reply).
    void LearnedEnd(int64_t end);
    // Copies written bytes into the pages: 0, or -1 on failure.
    int StorePages(const uint8_t* bytes, int64_t offset, int count);
    // Sends bytes at the end straight to the server: 0, or -1 on failure.
    int StreamToServer(const uint8_t* bytes, int count);
    // A write or append transfer stands at the server size: 0, else not 0.
    int ReopenForAppend();
    // Learns the true end without moving the position: 0, or -1.
    int LearnEnd();
    // Closes the open transfer; a failed upload marks the file failed.
    int CloseTransfer();
    // Opens an upload of the file at `start` (mode write or append): to a
    // temporary name when it replaces the content of a file on the server
    // and the server renames. 0, or the open's error.
    uint32_t OpenUpload(int64_t start, int32_t mode, int64_t length);
    // The end of an upload with the server's final reply (or minus 1):
    // the temporary file is renamed over the file, or removed.
    void FinishUpload(int result);
    // A send of the upload failed (how: what Write answered).
    void UploadBroke(TransferResult how);
    // The temporary name of the file's uploads.
    std::string TemporaryPath() const;
    // Deletes the temporary file of an upload that did not replace the file.
    void RemoveTemporary(const std::string& temporary);
    // Frees pages far behind the reading point (files read only).
    void ReleaseBehind();
    // The reading of the pages without a receiving thread: what Read answers.
    int ReadPages(uint8_t* out, int count);

    // The receiving thread (FtpFileReceive.cpp). What it shares with the
    // reads is guarded by `mutex`: the page table, lowestCached_ and the
    // fields below.
    struct ReceiveAhead {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable moved;  // bytes came, or the thread ended
        std::condition_variable room;   // pages behind were let go, or a stop is asked
        int64_t validFrom = 0;          // the pages hold every byte of [validFrom, end)
        int64_t end = 0;                // where the transfer stands
        bool stop = false;              // asked to end
        bool done = false;              // the thread has ended
        bool receiving = false;         // inside a receive from the server
        TransferResult result;          // how the transfer ended (ongoing: the thread was stopped)
        CancelToken* token = nullptr;       // the thread's, while it runs
    };
    // The largest read served from a receiving thread (more is read by
    // the request itself): far below what the room lets it receive ahead.
    static constexpr int64_t kLargestReceivedRead = 256 * 1024;
    static constexpr int kReceiveRunPages = 32;
    // After a read: starts a receiving thread for a file read on from
    // where the last read ended, when its transfer is open.
    void MaybeStartReceiving();
    // Starts it when the pages hold every byte from the position to where
    // the transfer stands (the thread fills on from there).
    void StartReceiving();
    // The thread's loop: receives into the pages while there is room.
    void ReceiveLoop();
    // Serves a read from the receiving thread's pages: true with `got` (a
    // count, 0 at the end, -1 when the transfer broke off before the wanted
    // bytes or the request was given up); false when the read lies
    // elsewhere (the caller stops the thread and reads itself).
    bool ReadReceived(uint8_t* out, int count, int& got);
    // Asks the thread to end, and waits for it: the connection, the reader
    // and the pages are the request's again.
    void StopReceiving();
    // Lets go of every page (a read elsewhere after the thread stopped: what
    // it received ahead lies behind or beyond, and the new read starts anew).
    void ForgetReceived();
    // Joins the ended thread and keeps what it learned.
    void FinishReceiving();
    // ReleaseBehind while a receiving thread runs (its mutex held): frees
    // the pages more than kKeepBehind behind the position.
    void ReleaseBehindReceived();

    FileHost& host_;
    ItemRef hostHold_;
    int32_t writeAccess_;
    int32_t openFlags_;
    std::string path_;
    int64_t position_ = 0;
    bool sizeKnown_;
    FtpConnection* connection_ = nullptr;  // locked for this file, from the host's pool
    TransferReader reader_;                // reads of connection_'s read transfer
    int64_t size_;
    int64_t serverSize_;          // bytes known to exist on the server
    int64_t lowestCached_ = -1;   // lowest offset read into the pages
    int64_t highestCached_ = -1;  // end of the highest range read into the pages
    int64_t firstDirty_ = -1;     // lowest offset written into the pages
    int64_t writtenEnd_ = -1;     // end of the highest range written into the pages
    bool mustStore_;              // the server's content must be replaced (new, replaced, cut)
    bool writeFailed_ = false;    // an upload broke off: the written data did not arrive
    bool existsOnServer_ = false; // a store replaces content: it goes aside first
    bool diskFull_ = false;       // an upload failed for want of space
    std::string uploadPath_;      // the temporary name of the upload open now, or ""
    FilePages pages_;
    std::unique_ptr<ReceiveAhead> receiving_;  // while a receiving thread runs
    std::vector<const uint8_t*> pieces_;       // a received read's page buffers
    int64_t lastReadEnd_ = -1;                 // where the last read ended
    int streak_ = 0;                           // reads in a row that went on from there
    std::mutex operation_;
    std::atomic<bool> closed_{false};  // set by the first FS_CLOSE
    std::atomic<bool> writerClaim_{false};
};

}  // namespace skiffd
