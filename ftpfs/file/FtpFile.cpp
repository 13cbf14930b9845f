#include "ftpfs/file/FtpFile.h"

#include "ftpfs/file/FileWriters.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/directory/RemotePaths.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace skiffd {

FtpFile::FtpFile(FileHost& host, std::string path, int32_t writeAccess, int32_t openFlags, int64_t size,
                 bool sizeKnown, bool replace)
    : Item(kTypeFtpFile, "FTP File", true, false),
      host_(host),
      writeAccess_(writeAccess),
      openFlags_(openFlags),
      path_(path.substr(0, kPathSize - 1)),
      sizeKnown_(sizeKnown),
      size_(size),
      serverSize_(size),
      mustStore_(replace) {
    pages_.Grow(FilePages::IndexOf(size) + 1);
    if (Item* item = host.HostItem()) {
        item->Lock();
        hostHold_ = ItemRef(item);
    }
    connection_ = host.TakeFileConnection();
    reader_.SetConnection(connection_);
    Registry(kTypeFtpFile).Add(this);
}

FtpFile::~FtpFile() {
    StopReceiving();
    if (connection_) {
        if (WriteBack() != 0 && Tracing())
            Trace("%08x: Write-back of %s failed\n", Id(), path_.c_str());
        CloseTransfer();
        host_.PutFileConnection(connection_);
        connection_ = nullptr;
    }
    ReleaseWriterClaim();
}

void FtpFile::ReleaseWriterClaim() {
    if (writerClaim_.exchange(false)) ReleaseFileForWriting(&host_, path_);
}

int FtpFile::CloseTransfer() {
    StopReceiving();
    if (!connection_) return 0;
    reader_.Discard();
    const bool upload = !connection_->Path().empty() && connection_->Mode() != kOpenRead;
    int result = connection_->CloseTransfer();
    if (upload) FinishUpload(result);
    return result;
}

void FtpFile::LearnedEnd(int64_t end) {
    serverSize_ = end;
    size_ = std::max(end, writtenEnd_);
    sizeKnown_ = true;
}

TransferResult FtpFile::SkipTo(int64_t offset) {
    if (!connection_) return TransferResult::Failure();
    if (sizeKnown_ && serverSize_ <= offset) return TransferResult::Failure();
    if (!reader_.Reading() || reader_.Position() > offset) {
        CloseTransfer();
        return connection_->OpenFile(path_, offset, kOpenRead) == 0 ? TransferResult{} : TransferResult::Failure();
    }
    // Forward on the open transfer: reading on is cheaper than a new one.
    uint8_t discard[4096];
    while (reader_.Position() < offset) {
        const TransferResult r =
            reader_.Read(discard, int(std::min<int64_t>(offset - reader_.Position(), sizeof discard)));
        if (r.MovedBytes()) continue;
        if (r.Completed()) {
            if (!sizeKnown_) LearnedEnd(reader_.Position());
            return r;  // the file ends before the offset
        }
        return TransferResult::Failure();
    }
    return {};
}

TransferResult FtpFile::ReadInto(uint8_t* into, int64_t offset, int count, int& got) {
    got = 0;
    if (const TransferResult r = SkipTo(offset); !r.Ongoing()) return r;
    while (got < count) {
        const TransferResult r = reader_.Read(into + got, count - got);
        if (!r.MovedBytes()) return r.Ongoing() ? TransferResult::Failure() : r;
        got += r.bytes;
    }
    return TransferResult::Moved(got);
}

TransferResult FtpFile::FillPages(int64_t offset, int64_t count) {
    if (count <= 0) return {};
    const int64_t end = offset + count;
    pages_.Grow(FilePages::IndexOf(end) + 1);
    for (size_t i = FilePages::IndexOf(offset); FilePages::StartOf(i) < end; ++i) {
        FilePage& page = pages_[i];
        const int64_t pageStart = FilePages::StartOf(i);
        const int want = int(std::min<int64_t>(end - pageStart, FilePage::kSize));
        uint8_t* buffer = pages_.Buffer(i);
        if (page.Empty()) page.start = 0;
        if (page.start != 0) {
            // The bytes in front of the valid range exist on the server;
            // a partial front is dropped, the page stays as it was.
            int got = 0;
            if (const TransferResult r = ReadInto(buffer, pageStart, page.start, got); !r.Ongoing()) return r;
            page.length = uint16_t(page.length + page.start);
            page.start = 0;
        }
        // Where the transfer stands at the page's valid end, the page's rest
        // and the empty pages after it are received into directly, whole
        // (also past `end`): the next read, which starts mid-page, finds the
        // page complete and need not go through the read-ahead buffer.
        while (page.length < want && connection_ && reader_.Reading() && reader_.Position() == pageStart + page.End()) {
            if (const TransferResult r = FillRun(i, end); !r.Ongoing()) return StoppedAt(r, pageStart + page.length);
        }
        if (page.length < want) {
            int got = 0;
            const TransferResult r = ReadInto(buffer + page.length, pageStart + page.length, want - page.length, got);
            page.length = uint16_t(page.length + got);
            if (!r.Ongoing()) return StoppedAt(r, pageStart + page.length);
        }
    }
    if (lowestCached_ == -1 || lowestCached_ > offset) lowestCached_ = offset;
    highestCached_ = std::max(highestCached_, end);
    if (!sizeKnown_ && highestCached_ >= size_) size_ = serverSize_ = highestCached_;
    return {};
}

TransferResult FtpFile::StoppedAt(TransferResult end, int64_t reached) {
    highestCached_ = std::max(highestCached_, reached);
    // Only a transfer that ended normally marks the end of the file; a
    // broken one leaves the size as it was.
    if (end.Completed() && !sizeKnown_) LearnedEnd(reached);
    return end;
}

TransferResult FtpFile::FillRun(size_t first, int64_t end) {
    iovec buffers[kRunPages];
    FilePage& head = pages_[first];
    buffers[0] = iovec{pages_.Buffer(first) + head.length, size_t(FilePage::kSize - head.length)};
    int count = 1;
    for (size_t i = first + 1; count < kRunPages && FilePages::StartOf(i) < end && pages_[i].Empty(); ++i, ++count)
        buffers[count] = iovec{pages_.Buffer(i), size_t(FilePage::kSize)};
    const TransferResult r = reader_.ReadV(buffers, count);
    if (!r.MovedBytes()) return r.Ongoing() ? TransferResult::Failure() : r;
    int n = r.bytes;
    const int headPiece = int(std::min<int64_t>(n, FilePage::kSize - head.length));
    head.length = uint16_t(head.length + headPiece);
    n -= headPiece;
    for (size_t i = first + 1; n > 0; ++i) {
        const int piece = int(std::min<int64_t>(n, FilePage::kSize));
        pages_[i].start = 0;
        pages_[i].length = uint16_t(piece);
        n -= piece;
    }
    // What came past `end` is in the pages too.
    highestCached_ = std::max(highestCached_, reader_.Position());
    return {};
}

void FtpFile::ReleaseBehind() {
    if (highestCached_ - lowestCached_ <= kReleaseSpan) return;
    const size_t from = FilePages::IndexOf(lowestCached_), to = FilePages::IndexOf(highestCached_ - kKeepBehind);
    // A page read from the server and not changed can be read again: also a
    // file open for writing lets it go (the write-back fills what it needs
    // anew). Changed pages stay until the write-back.
    for (size_t i = from; i < to; ++i)
        if (!pages_[i].dirty) pages_.Release(i);
    lowestCached_ = FilePages::StartOf(to);
}

int64_t FtpFile::BytesHeld() const {
    if (!receiving_) return pages_.BytesHeld();
    std::lock_guard lock(receiving_->mutex);
    return pages_.BytesHeld();
}

int FtpFile::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    streak_ = position_ == lastReadEnd_ ? streak_ + 1 : 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int got = 0;
    if (!receiving_ || !ReadReceived(out, count, got)) {
        if (receiving_) {
            StopReceiving();  // the read lies elsewhere
            ForgetReceived();
        }
        got = ReadPages(out, count);
        if (got > 0) MaybeStartReceiving();
    }
    lastReadEnd_ = got >= 0 ? position_ : -1;
    return got;
}

int FtpFile::ReadPages(uint8_t* out, int count) {
    for (;;) {
        if (sizeKnown_ && position_ >= size_) return 0;
        int64_t want = count;
        if (sizeKnown_ && position_ + want > size_) want = size_ - position_;
        const bool wasKnown = sizeKnown_;
        if (const TransferResult r = FillPages(position_, want); !r.Ongoing()) {
            // The end came before the wanted bytes: read up to it.
            if (!wasKnown && sizeKnown_ && r.Completed()) continue;
            return -1;
        }
        for (int64_t done = 0; done < want;) {
            const int64_t at = position_ + done;
            const FilePage& page = pages_[FilePages::IndexOf(at)];
            const int64_t inPage = at % FilePage::kSize;
            const int64_t piece = std::min(FilePage::kSize - inPage, want - done);
            CopyPageBytes(out + done, page.bytes.get() + inPage, size_t(piece));
            done += piece;
        }
        position_ += want;
        ReleaseBehind();
        return int(want);
    }
}

int64_t FtpFile::SeekToEnd() {
    std::vector<uint8_t> discard;
    for (;;) {
        position_ = size_;
        if (sizeKnown_) return size_;
        if (discard.empty()) discard.resize(65536);
        int n = Read(discard.data(), int(discard.size()));
        if (n < 0) return n;
    }
}

int FtpFile::LearnEnd() {
    if (sizeKnown_) return 0;
    const int64_t saved = position_;
    const int64_t end = SeekToEnd();
    position_ = saved;
    return end < 0 ? -1 : 0;
}

}  // namespace skiffd
