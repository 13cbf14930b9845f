#include "ftpfs/file/OpenFileHandle.h"

namespace skiffd {

OpenFileHandle::OpenFileHandle(const RequestRecord& record, size_t sffsdOffset) {
    HandleData sffsd = HandleData::Read(record, sffsdOffset);
    if (!sffsd.Check()) {
        error_ = kFileNotReady;
        return;
    }
    file_ = Item::LockAs<FtpFile>(sffsd.object, kTypeFtpFile);
    if (!file_) {
        error_ = kFileInvalidHandle;
        return;
    }
    hold_ = ItemRef(file_);
    lock_ = std::unique_lock<std::mutex>(file_->OperationLock());
    // Another holder (the pipe) may keep a closed file alive a little longer.
    if (file_->Closed()) error_ = kFileInvalidHandle;
}

bool OpenFileHandle::ReleaseHandle() {
    if (!file_ || !file_->MarkClosed()) return false;
    file_->Unlock();  // the handle's reference; ours goes when this ends
    return true;
}

void OpenFileHandle::UpdateSffsi(RequestRecord& record, size_t sffsiOffset) const {
    record.SetU32(sffsiOffset + rec::sffsi::Size, RecordU32(file_->SetSize(-1)));
    record.SetU32(sffsiOffset + rec::sffsi::Position, RecordU32(file_->Position()));
}

}  // namespace skiffd
