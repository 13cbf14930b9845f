// A forward walk over a buffer's text for code that looks at every byte in
// turn: the bytes come a block at a time, so one costs a compare and a load
// instead of a lookup of the buffer and its access cache. The walk reads the
// chain as it stands; any change of the text ends its use.
#pragma once
#include <algorithm>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/TextStore.h"

class TextWalk {
public:
    // Starts at `offset` (clamped to the text) and moves the access cache
    // there; a buffer without text walks nothing.
    TextWalk(EditBuffer* buf, LONG offset) : buf_(buf) {
        if (!buf || !buf->TextLists || buf->TextLen <= 0) return;
        offset = std::clamp<LONG>(offset, 0, buf->TextLen);
        BufferCharAt(buf, offset);
        list_ = buf->CacheList;
        const TextList& t = buf->TextLists[list_];
        base_ = offset - buf->CacheOffset;
        data_ = t.data;
        at_ = t.data + buf->CacheOffset;
        end_ = t.data + t.used;
    }

    // True once every byte was read.
    bool AtEnd() { return at_ == end_ && !NextBlock(); }
    // The byte at Offset(), and on to the next one; 0 at the end.
    BYTE Next() {
        if (__builtin_expect(at_ == end_, 0) && !NextBlock()) return 0;
        return static_cast<BYTE>(*at_++);
    }
    // Text offset of the byte Next() gives.
    LONG Offset() const { return base_ + static_cast<LONG>(at_ - data_); }

private:
    // Steps to the next block that holds bytes; false at the end of the chain.
    bool NextBlock() {
        while (list_ >= 0) {
            const TextList& t = buf_->TextLists[list_];
            if (t.next < 0) return false;
            base_ += t.used;
            list_ = t.next;
            const TextList& n = buf_->TextLists[list_];
            data_ = at_ = n.data;
            end_ = n.data + n.used;
            if (at_ != end_) return true;
        }
        return false;
    }

    EditBuffer* buf_;
    LONG list_ = -1;
    LONG base_ = 0;  // text offset of the block's first byte
    const char* data_ = nullptr;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
};
