// The writing half of FtpFile: writes into dirty pages or straight to the
// server at the end, size changes, and the write-back.
#include "ftpfs/file/FtpFile.h"

#include "ftpfs/directory/RemotePaths.h"

#include <cstdio>
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cstring>

namespace skiffd {

int FtpFile::Write(const void* bytes, int count) {
    if (count <= 0) return 0;
    // After an upload broke off the server's content is not what the pages
    // say: no later write may be sent on top of it (an append would land
    // on the old file, or on a fragment).
    if (writeFailed_) return -1;
    // A write-back stores the whole file: its true end must be known first.
    if (LearnEnd() != 0) return -1;
    if (size_ < position_ && SetSize(position_) < 0) return -1;
    if (StorePages(static_cast<const uint8_t*>(bytes), position_, count) != 0) return -1;
    position_ += count;
    return count;
}

int64_t FtpFile::SetSize(int64_t newSize) {
    if (newSize < 0) return size_;
    if (newSize > size_) {
        if (LearnEnd() != 0) return -1;
    } else if (!sizeKnown_ || newSize < size_) {
        // A cut, or a size fixed without knowing the server's: the server's
        // content is replaced at the write-back.
        if (newSize != size_ || !sizeKnown_) mustStore_ = true;
        size_ = newSize;
        sizeKnown_ = true;
        writtenEnd_ = std::min(writtenEnd_, newSize);
        return size_;
    }
    sizeKnown_ = true;
    static const uint8_t kZeros[FilePage::kSize] = {};
    const int64_t saved = position_;
    while (size_ < newSize) {
        position_ = size_;
        const int piece = int(std::min<int64_t>(newSize - size_, FilePage::kSize));
        if (Write(kZeros, piece) != piece) {
            position_ = saved;
            return -1;
        }
    }
    position_ = saved;
    return size_;
}

namespace {

// Replies of a server whose disk is full (insufficient storage, storage
// allocation exceeded).
bool IsDiskFullReply(int code) { return code == 452 || code == 552; }

}  // namespace

std::string FtpFile::TemporaryPath() const {
    char name[32];
    std::snprintf(name, sizeof name, ".skiffd-%08x.tmp", Id());
    return path_.substr(0, path_.rfind('/') + 1) + name;
}

uint32_t FtpFile::OpenUpload(int64_t start, int32_t mode, int64_t length) {
    FtpConnection& c = *connection_;
    const bool replaces = existsOnServer_ && (mode == kOpenWrite || start == 0);
    const bool ftpServer = c.Host() && c.Host()->Type() == kHostFtpServer;
    if (replaces && ftpServer && c.RenameSupport() < 0) {
        // RNFR of a name that is not there: a server that renames says the
        // name is not there (550, 450, 553; 350 from one that looks later);
        // any other answer (a 500 or 502, or a 200 to anything) leaves the
        // store in place, as no rename could be relied on.
        int code = c.SendCommand(("RNFR " + TemporaryPath()).c_str(), true, false);
        const bool renames = code == 350 || code == 450 || code == 550 || code == 553;
        c.SetRenameSupport(code < 0 ? -1 : renames ? 1 : 0);
    }
    if (!replaces || !ftpServer || c.RenameSupport() != 1) return c.OpenFile(path_, start, mode, length);
    uploadPath_ = TemporaryPath();
    if (Tracing()) Trace("%08x: Storing %s as %s until the server confirms it\n", Id(), path_.c_str(), uploadPath_.c_str());
    uint32_t rc = c.OpenFile(uploadPath_, 0, kOpenWrite, length);
    if (rc != 0) {
        RemoveTemporary(uploadPath_);
        uploadPath_.clear();
    }
    return rc;
}

void FtpFile::RemoveTemporary(const std::string& temporary) {
    // A store that broke off may have lost the connection with it (a server
    // that never answered the store, a time-out): the clean-up logs in again.
    connection_->SendCommand(("DELE " + temporary).c_str(), true, true);
}

void FtpFile::FinishUpload(int result) {
    if (!Is2xx(result)) {
        writeFailed_ = true;
        if (IsDiskFullReply(result)) diskFull_ = true;
    }
    if (uploadPath_.empty()) {
        if (!writeFailed_) existsOnServer_ = true;
        return;
    }
    const std::string temporary = std::move(uploadPath_);
    uploadPath_.clear();
    FtpConnection& c = *connection_;
    auto command = [&](const std::string& text) { return c.SendCommand(text.c_str(), true, false); };
    if (writeFailed_) {
        RemoveTemporary(temporary);  // the old content stays as it was
        return;
    }
    auto rename = [&] { return Is3xx(command("RNFR " + temporary)) && Is2xx(command("RNTO " + path_)); };
    if (rename()) return;
    // A server that renames onto no existing name: the old file goes first.
    if (Is2xx(command("DELE " + path_))) {
        if (rename()) return;
        writeFailed_ = true;
        Trace("%08x: %s could not be renamed to %s: the new content stays there\n", Id(), temporary.c_str(),
              path_.c_str());
        return;
    }
    writeFailed_ = true;
    RemoveTemporary(temporary);
}

void FtpFile::UploadBroke(TransferResult how) {
    writeFailed_ = true;
    // A send that failed has ended the transfer with the server's reply.
    if (connection_->Path().empty()) FinishUpload(how.reply > 0 ? how.reply : -1);
    else CloseTransfer();
}

int FtpFile::ReopenForAppend() {
    FtpConnection& c = *connection_;
    if (!c.Path().empty() && c.Mode() != kOpenRead) return 0;
    CloseTransfer();
    if (OpenUpload(serverSize_, kOpenAppend, -1) != 0) return -1;
    // An append at 0 is a STOR: the old content is replaced from here on.
    if (serverSize_ == 0) mustStore_ = false;
    return 0;
}

int FtpFile::StreamToServer(const uint8_t* bytes, int count) {
    for (int sent = 0; sent < count;) {
        const TransferResult r = connection_->WriteAll(bytes + sent, count - sent);
        if (!r.MovedBytes()) {
            UploadBroke(r);
            return -1;
        }
        sent += r.bytes;
        serverSize_ += r.bytes;
    }
    size_ = serverSize_;
    pages_.Grow(FilePages::IndexOf(size_) + 1);
    return 0;
}

int FtpFile::StorePages(const uint8_t* bytes, int64_t offset, int count) {
    if (count == 0) return 0;
    // At the end of a clean file the bytes go straight to the server (a
    // file to be replaced only while nothing of its old content is left).
    const bool atEnd = sizeKnown_ && offset == size_ && size_ == serverSize_ && firstDirty_ < 0;
    if (connection_ && atEnd && (!mustStore_ || serverSize_ == 0) && ReopenForAppend() == 0)
        return StreamToServer(bytes, count);

    const int64_t end = offset + count;
    if (end > size_) {
        size_ = end;
        pages_.Grow(FilePages::IndexOf(size_) + 1);
    }
    firstDirty_ = firstDirty_ < 0 ? offset : std::min(firstDirty_, offset);
    writtenEnd_ = std::max(writtenEnd_, end);
    for (int64_t at = offset; at < end;) {
        const size_t index = FilePages::IndexOf(at);
        const int64_t pageStart = FilePages::StartOf(index);
        const int g = int(at - pageStart);
        const int h = int(std::min<int64_t>(FilePage::kSize - g, end - at));
        // Each page keeps one contiguous valid range: a gap between the old
        // range and the written piece is read from the server first.
        if (const FilePage& old = pages_[index]; !old.Empty() && old.End() < g) {
            if (!FillPages(pageStart, g).Ongoing()) return -1;
        } else if (!old.Empty() && g + h < old.start) {
            if (!FillPages(pageStart, old.start).Ongoing()) return -1;
        }
        FilePage& page = pages_[index];  // after the fills, which may grow the table
        if (page.Empty()) {
            page.start = uint16_t(g);
            page.length = uint16_t(h);
        } else {
            const int start = std::min<int>(page.start, g), stop = std::max(page.End(), g + h);
            page.start = uint16_t(start);
            page.length = uint16_t(stop - start);
        }
        page.dirty = true;
        std::memcpy(pages_.Buffer(index) + g, bytes + (at - offset), size_t(h));
        at += h;
    }
    return 0;
}

void FtpFile::ForgetChanges() {
    mustStore_ = false;
    firstDirty_ = writtenEnd_ = -1;
    size_ = serverSize_;
    pages_.MarkClean();
}

int FtpFile::WriteBack() {
    if (writeAccess_ == 0 && !mustStore_) return 0;
    if (Tracing())
        Trace("%08x: Writing file %s. fbdirty=%lld fsz=%lld realsize=%lld\n", Id(), path_.c_str(),
              (long long)firstDirty_, (long long)size_, (long long)serverSize_);
    if (!mustStore_ && firstDirty_ < 0 && size_ == serverSize_) {
        CloseTransfer();  // an upload streamed at the end ends here
        return writeFailed_ ? -1 : 0;
    }
    if (!connection_ || writeFailed_) return -1;
    int64_t start = 0;
    int32_t mode = kOpenWrite;
    const bool ftpServer = connection_->Host() && connection_->Host()->Type() == kHostFtpServer;
    if (!mustStore_ && serverSize_ < firstDirty_ && ftpServer) {
        start = serverSize_;  // only the tail is sent
        mode = kOpenAppend;
    }
    if (Tracing()) Trace("%08x:   openacc=%i start=%lld\n", Id(), mode, (long long)start);
    if (!FillPages(start, size_ - start).Ongoing()) return -1;
    CloseTransfer();
    if (writeFailed_) return -1;
    // The length lets an HTTP proxy upload declare where its body ends.
    if (OpenUpload(start, mode, size_ - start) != 0) {
        // A server that refuses the append still takes the whole file.
        if (mode != kOpenAppend || !FillPages(0, size_).Ongoing()) return -1;
        CloseTransfer();
        start = 0;
        if (OpenUpload(0, kOpenWrite, size_) != 0) return -1;
    }
    for (int64_t at = start; at < size_;) {
        const FilePage& page = pages_[FilePages::IndexOf(at)];
        const int64_t inPage = at % FilePage::kSize;
        const int piece = int(std::min(FilePage::kSize - inPage, size_ - at));
        const TransferResult r = connection_->WriteAll(page.bytes.get() + inPage, piece);
        if (!r.MovedBytes()) {
            UploadBroke(r);
            return -1;
        }
        at += piece;
    }
    // The server's final reply says whether the bytes were stored (and a
    // store made aside was renamed over the file).
    if (!Is2xx(CloseTransfer()) || writeFailed_) return -1;
    pages_.MarkClean();
    firstDirty_ = writtenEnd_ = -1;
    serverSize_ = size_;
    mustStore_ = false;
    return 0;
}

}  // namespace skiffd
