/*
 * Hands out node numbers and turns them back into paths, through two maps under one mutex: nodes
 * by number, and numbers by parent and name. Child fills both. Remove and Rename free a name at
 * once, but a node still counted by lookups stays, detached, until Forget brings its count to
 * zero.
 */
#include "os2/fsd/NodeTable.h"

#include <vector>

namespace os2::fsd {

NodeId NodeTable::Child(NodeId parent, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto p = nodes_.find(parent);
    if (p == nodes_.end() || !p->second.attached) return 0;
    // The counter moves on only when the pair is new, so no number is given twice, even after its
    // node is gone.
    auto [it, made] = children_.try_emplace({parent, name}, next_);
    if (made) nodes_.emplace(next_++, Node{parent, name, 0, true});
    ++nodes_[it->second].lookups;
    return it->second;
}

// Climbs from the node to the root, so one detached ancestor fails the whole path; `path` is then
// left untouched.
bool NodeTable::PathOf(NodeId node, std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<const std::string*> names;
    while (node != kRootNode) {
        auto it = nodes_.find(node);
        if (it == nodes_.end() || !it->second.attached) return false;
        names.push_back(&it->second.name);
        node = it->second.parent;
    }
    std::string out(1, '/');
    for (auto n = names.rbegin(); n != names.rend(); ++n) {
        if (out.size() > 1) out += '/';
        out += **n;
    }
    path = std::move(out);
    return true;
}

NodeId NodeTable::ParentOf(NodeId node) const {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(node);
    return it == nodes_.end() ? 0 : it->second.parent;
}

void NodeTable::Forget(NodeId node, uint64_t count) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(node);
    if (it == nodes_.end() || node == kRootNode) return;
    // Stops at zero, as the unsigned count would wrap: 2 lookups less 5 gives 0.
    it->second.lookups = it->second.lookups > count ? it->second.lookups - count : 0;
    // A path that still exists keeps its number; only removed nodes go.
    if (it->second.lookups == 0 && !it->second.attached) nodes_.erase(it);
}

void NodeTable::DetachLocked(NodeId node) {
    auto it = nodes_.find(node);
    if (it == nodes_.end()) return;
    it->second.attached = false;
    if (it->second.lookups == 0) nodes_.erase(it);
}

void NodeTable::Remove(NodeId parent, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = children_.find({parent, name});
    if (it == children_.end()) return;
    NodeId node = it->second;
    children_.erase(it);
    DetachLocked(node);
}

void NodeTable::Rename(NodeId parent, const std::string& name, NodeId newParent, const std::string& newName) {
    std::lock_guard lock(mutex_);
    auto it = children_.find({parent, name});
    if (it == children_.end()) return;
    NodeId node = it->second;
    // Erased before the target is looked up, so a rename onto the same name does not detach the
    // node itself.
    children_.erase(it);
    if (auto old = children_.find({newParent, newName}); old != children_.end()) {
        NodeId replaced = old->second;
        children_.erase(old);
        DetachLocked(replaced);
    }
    children_[{newParent, newName}] = node;
    // Descendants name their parent by number, so only this node changes.
    auto& n = nodes_[node];
    n.parent = newParent;
    n.name = newName;
}

size_t NodeTable::Size() const {
    std::lock_guard lock(mutex_);
    return nodes_.size();
}

}  // namespace os2::fsd
