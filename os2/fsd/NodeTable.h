// The inode numbers of one mounted drive. A path keeps its number for as
// long as the mount lives and the path exists, so tools that compare
// inode numbers (find, cp -r, tar) see stable files. Nodes know their
// parent and name, so a renamed directory takes its whole tree along.
// Thread-safe.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace os2::fsd {

using NodeId = uint64_t;
constexpr NodeId kRootNode = 1;  // FUSE_ROOT_ID

class NodeTable {
public:
    // The node of parent's child `name`, made when new; counts one kernel
    // lookup of it. 0 when the parent is unknown.
    NodeId Child(NodeId parent, const std::string& name);
    // The Linux path below the mount ("/" for the root); false for a node
    // that is unknown or was removed.
    bool PathOf(NodeId node, std::string& path) const;
    // The parent of a node (0 when unknown).
    NodeId ParentOf(NodeId node) const;
    // The kernel forgets `count` lookups; a removed node with none left goes.
    void Forget(NodeId node, uint64_t count);
    // The child was deleted: its name is free again (a new file of that
    // name gets a new number).
    void Remove(NodeId parent, const std::string& name);
    // The child was renamed; a node that held the new name is removed.
    void Rename(NodeId parent, const std::string& name, NodeId newParent, const std::string& newName);
    size_t Size() const;

private:
    struct Node {
        NodeId parent = 0;
        std::string name;
        uint64_t lookups = 0;
        bool attached = true;  // false once deleted or replaced
    };
    void DetachLocked(NodeId node);

    mutable std::mutex mutex_;  // guards everything below
    std::unordered_map<NodeId, Node> nodes_{{kRootNode, Node{0, "", 1, true}}};
    std::map<std::pair<NodeId, std::string>, NodeId> children_;
    NodeId next_ = kRootNode + 1;
};

}  // namespace os2::fsd
