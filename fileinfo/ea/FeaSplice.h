// The byte work behind the EA viewer's changes of a value in memory: an
// edited element put in place of the old one, an empty entry put behind
// the selected one, and a new group added to a multi-value EA. Each makes
// a new value and leaves the old one alone, and each keeps what the views
// rely on: the value holds its real length, an element keeps its header
// and starts where the old one started, and the value walks again.
#pragma once
#include "fileinfo/ea/EaValueWalk.h"
#include <string>
#include <vector>

namespace tw::ea {

using ValueBytes = std::vector<BYTE>;
constexpr size_t kMaxValue = 0xFFFF;  // an EA value holds at most 65535 bytes

// What a view showed of the value for editing: the element's data, or a
// stretch of raw bytes (a whole value, a group, or from an offset to the end).
struct ShownRange {
    size_t from = 0, length = 0;
    bool elementData = true;
};

// How an edited element goes back.
enum class ElementKind {
    Typed,           // type, length, data: the same type word, the new length and data
    MvstEntry,       // an untyped entry of an EAT_MVST: the new length and data
    ZeroTerminated,  // type, text, zero: the type word, the new text and a zero
    Raw,             // the shown bytes replaced as they are
};
struct Element {
    ElementKind kind = ElementKind::Raw;
    size_t at = 0;       // where the replaced bytes begin
    size_t oldSize = 0;  // how many are replaced
    size_t dataAt = 0;   // where the new data begins in the new value
};

// The element at `at` (the shown element, pbValue) inside the group at
// `groupAt` (pbGroup), as the view showed it. False with a reason when
// there is no such element in the value.
bool DescribeElement(ValueSpan value, size_t at, size_t groupAt, const ShownRange& shown, Element* out,
                     std::string* reason);
// The value with the element replaced by length bytes of data; false when
// the result would pass kMaxValue bytes.
bool ReplaceElement(const ValueBytes& value, const Element& e, const BYTE* data, size_t length, ValueBytes* out);

// The value with `entry` put at `insertAt` and the count of the group at
// groupAt raised by one. False when the group is no multi-value header,
// its count is at its limit or the result passes kMaxValue.
bool InsertEntry(const ValueBytes& value, size_t groupAt, size_t insertAt, const ValueBytes& entry, ValueBytes* out);

// The value with `group` appended as one more group: a wrapper of the
// value's type gets its count raised; any other value is wrapped (type and
// the number of groups, counted by walking them, in front). *groupAt gets
// where the new group begins, *wrapped whether the value was wrapped now.
// False when the value's groups do not walk or the result passes kMaxValue.
bool AppendGroup(const ValueBytes& value, const ValueBytes& group, ValueBytes* out, size_t* groupAt, bool* wrapped);

// The number of groups lying one behind the other from the start of the
// value (a wrapper's inner groups for a wrapper), or -1 when they do not
// walk to the end.
int CountGroups(ValueSpan value);

}  // namespace tw::ea
