// TreeRecord: the file manager's record of a directory in a tree container.
// Like FileRecord it begins with the container's record core and stays in
// the process; its fields follow in the order the readers know them.
#pragma once
#include "os2/pmcontainer.h"
#include "tarncore/BlockTypes.h"

struct TreeRecord {
    MINIRECORDCORE core;  // pszIcon shows szText
    CHAR szPath[260];  // the full directory path ("C:\\DIR")
    TreeRecord* parent;  // the parent directory's record, null for a drive root
    CHAR szText[260];  // the text the tree shows
    ULONG ulDrive;  // drive number, A = 1
    ULONG fRead;  // the subdirectories have been read into the tree
    ULONG fPlaceholder;  // a stand-in child that shows the branch can open
};

static_assert(offsetof(TreeRecord, core) == 0);
static_assert(offsetof(TreeRecord, szPath) < offsetof(TreeRecord, parent) &&
              offsetof(TreeRecord, parent) < offsetof(TreeRecord, szText));

constexpr ULONG kTreeRecordExtra = ULONG(sizeof(TreeRecord) - sizeof(MINIRECORDCORE));
