/*
 * Converts menu and dialog templates between little-endian bytes and nested structures. Parsing
 * runs a bounds-checked Reader over the bytes, recursing into submenus and child windows, and
 * assigns the result only once the whole tree has been read, so a failed parse leaves the caller's
 * object unchanged. Encoding walks the same tree with a Writer in the same field order. The read
 * and write functions form pairs, and a change to the layout has to be made in both.
 */
#include "os2/internal/ResourceTemplates.h"

namespace os2 {

namespace {

// Reads a template with bounds checks; any overrun fails the whole parse.
class Reader {
public:
    // Null data counts as zero bytes, so the first read fails instead of touching the pointer. The
    // bytes are not copied and must outlive the reader.
    Reader(const void* data, size_t size) : p_(static_cast<const unsigned char*>(data)), size_(data ? size : 0) {}
    bool U16(USHORT* v) {
        if (!Need(2)) return false;
        *v = USHORT(p_[at_] | p_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    // Reads the 16 bits unsigned and reinterprets them as signed, so 0xFFFF gives -1.
    bool S16(SHORT* v) { USHORT u; if (!U16(&u)) return false; *v = SHORT(u); return true; }
    bool U32(ULONG* v) {
        if (!Need(4)) return false;
        *v = ULONG(p_[at_]) | ULONG(p_[at_ + 1]) << 8 | ULONG(p_[at_ + 2]) << 16 | ULONG(p_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    bool String(std::string* s) {
        size_t end = at_;
        while (end < size_ && p_[end]) ++end;
        // The closing zero must lie inside the data; a string that runs to the end without one is
        // an error. The position then moves past the zero.
        if (end >= size_) return false;
        s->assign(reinterpret_cast<const char*>(p_ + at_), end - at_);
        at_ = end + 1;
        return true;
    }
    bool Bytes(std::vector<unsigned char>* out) {
        USHORT n;
        if (!U16(&n) || !Need(n)) return false;
        out->assign(p_ + at_, p_ + at_ + n);
        at_ += n;
        return true;
    }

private:
    // The position only advances after a successful check, so it never passes size_.
    bool Need(size_t n) const { return at_ + n <= size_; }
    const unsigned char* p_;
    size_t size_;
    size_t at_ = 0;
};

class Writer {
public:
    void U16(USHORT v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); }
    void U32(ULONG v) { U16(USHORT(v)); U16(USHORT(v >> 16)); }
    void String(const std::string& s) { out.insert(out.end(), s.begin(), s.end()); out.push_back(0); }
    void Bytes(const std::vector<unsigned char>& b) { U16(USHORT(b.size())); out.insert(out.end(), b.begin(), b.end()); }
    std::vector<unsigned char> out;
};

const int kMaxDepth = 32;  // menus and dialogs nest far less; deeper bytes are damaged

// Each menu level, submenus included, starts with its own version, code page and item count. The
// first two are read here only to step over them.
bool ReadMenuItems(Reader& r, std::vector<MenuTemplateItem>* items, int depth) {
    USHORT version, codePage, count;
    // The top level has depth 0, so depth 32 is still read and 33 fails. The limit keeps damaged
    // bytes from driving the recursion until the stack runs out.
    if (depth > kMaxDepth || !r.U16(&version) || !r.U16(&codePage) || !r.U16(&count)) return false;
    for (USHORT i = 0; i < count; ++i) {
        MenuTemplateItem item;
        if (!r.U16(&item.style) || !r.U16(&item.attribute) || !r.U16(&item.id) || !r.String(&item.text)) return false;
        // A submenu's bytes follow directly after the text of its item, so it must be read before
        // the next item.
        if ((item.style & kMenuItemSubmenu) && !ReadMenuItems(r, &item.submenu, depth + 1)) return false;
        items->push_back(std::move(item));
    }
    return true;
}

void WriteMenuItems(Writer& w, USHORT codePage, const std::vector<MenuTemplateItem>& items) {
    w.U16(0);
    w.U16(codePage);
    w.U16(USHORT(items.size()));
    for (const auto& item : items) {
        w.U16(item.style);
        w.U16(item.attribute);
        w.U16(item.id);
        w.String(item.text);
        // The style bit decides, not the contents: with the bit set, an empty submenu still writes
        // a header with count 0, which ReadMenuItems expects to find.
        if (item.style & kMenuItemSubmenu) WriteMenuItems(w, codePage, item.submenu);
    }
}

// The child count comes before the window's own fields, but the children follow after all of them,
// each with its whole subtree before its next sibling.
bool ReadWindowItem(Reader& r, DialogTemplateItem* item, int depth) {
    USHORT children;
    if (depth > kMaxDepth || !r.U16(&children) || !r.U32(&item->style) || !r.U32(&item->createFlags) || !r.U16(&item->id) ||
        !r.S16(&item->x) || !r.S16(&item->y) || !r.S16(&item->cx) || !r.S16(&item->cy) || !r.String(&item->className) ||
        !r.String(&item->text) || !r.Bytes(&item->presParams) || !r.Bytes(&item->ctlData))
        return false;
    for (USHORT i = 0; i < children; ++i) {
        DialogTemplateItem child;
        if (!ReadWindowItem(r, &child, depth + 1)) return false;
        item->children.push_back(std::move(child));
    }
    return true;
}

void WriteWindowItem(Writer& w, const DialogTemplateItem& item) {
    w.U16(USHORT(item.children.size()));
    w.U32(item.style);
    w.U32(item.createFlags);
    w.U16(item.id);
    // The cast keeps the bits, so -1 is written as 0xFFFF and S16 reads it back as -1.
    w.U16(USHORT(item.x));
    w.U16(USHORT(item.y));
    w.U16(USHORT(item.cx));
    w.U16(USHORT(item.cy));
    w.String(item.className);
    w.String(item.text);
    w.Bytes(item.presParams);
    w.Bytes(item.ctlData);
    for (const auto& child : item.children) WriteWindowItem(w, child);
}

}  // namespace

bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate* out) {
    Reader r(data, size);
    MenuTemplate menu;
    // ReadMenuItems must start at the header itself and does not report the code page, so a second
    // reader fetches it from the same bytes.
    Reader peek(data, size);
    USHORT version;
    if (!peek.U16(&version) || !peek.U16(&menu.codePage)) return false;
    if (!ReadMenuItems(r, &menu.items, 0)) return false;
    *out = std::move(menu);
    return true;
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
    Reader r(data, size);
    DialogTemplate dialog;
    USHORT version;
    // Unlike menus, a dialog has its version and code page once, ahead of the outermost window, so
    // the same reader simply carries on.
    if (!r.U16(&version) || !r.U16(&dialog.codePage) || !ReadWindowItem(r, &dialog.dialog, 0)) return false;
    *out = std::move(dialog);
    return true;
}

std::vector<unsigned char> EncodeMenuTemplate(const MenuTemplate& menu) {
    Writer w;
    WriteMenuItems(w, menu.codePage, menu.items);
    // A member of a local object is not moved implicitly on return; without std::move the bytes
    // would be copied.
    return std::move(w.out);
}

std::vector<unsigned char> EncodeDialogTemplate(const DialogTemplate& dialog) {
    Writer w;
    w.U16(0);
    w.U16(dialog.codePage);
    WriteWindowItem(w, dialog.dialog);
    return std::move(w.out);
}

}  // namespace os2
