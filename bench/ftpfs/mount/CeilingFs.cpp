// The fastest FUSE file system this machine can run the way the FTP drives
// run: libfuse3's low-level interface, the drive's mount options (direct
// I/O, default permissions, the kernel's default request sizes) and one
// file whose bytes are already in memory. Its sequential read is the limit
// of any drive built on these requests here; MountBench.sh times it beside
// the FTP drive, curl and rclone.
//   ceilingfs MOUNTPOINT MEGABYTES
// Serves until SIGINT, SIGTERM or an unmount.
#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr fuse_ino_t kFileNode = 2;
constexpr char kFileName[] = "big.bin";
constexpr size_t kPattern = 1 << 20;  // the file repeats this many bytes

off_t g_size = 0;
std::vector<char> g_bytes;  // two patterns, so that any reply up to kPattern is one piece

struct stat StatOf(fuse_ino_t node) {
    struct stat st {};
    st.st_ino = node;
    if (node == FUSE_ROOT_ID) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        st.st_mode = S_IFREG | 0644;
        st.st_nlink = 1;
        st.st_size = g_size;
    }
    return st;
}

void OnLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (parent != FUSE_ROOT_ID || std::strcmp(name, kFileName) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    fuse_entry_param e{};
    e.ino = kFileNode;
    e.attr = StatOf(kFileNode);
    e.attr_timeout = e.entry_timeout = 1.0;
    fuse_reply_entry(req, &e);
}

void OnGetattr(fuse_req_t req, fuse_ino_t node, fuse_file_info*) {
    if (node != FUSE_ROOT_ID && node != kFileNode) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    struct stat st = StatOf(node);
    fuse_reply_attr(req, &st, 1.0);
}

void OnOpen(fuse_req_t req, fuse_ino_t node, fuse_file_info* fi) {
    if (node != kFileNode) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    fi->direct_io = 1;  // as the FTP drives open their files
    fuse_reply_open(req, fi);
}

void OnRead(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info*) {
    if (offset >= g_size) {
        fuse_reply_buf(req, nullptr, 0);
        return;
    }
    size = size_t(std::min<off_t>(off_t(std::min(size, kPattern)), g_size - offset));
    fuse_reply_buf(req, g_bytes.data() + offset % off_t(kPattern), size);
}

void OnReaddir(fuse_req_t req, fuse_ino_t node, size_t size, off_t offset, fuse_file_info*) {
    if (node != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    std::vector<char> out(size);
    size_t used = 0;
    const char* names[] = {".", "..", kFileName};
    for (off_t i = offset; i < 3; ++i) {
        struct stat st = StatOf(i == 2 ? kFileNode : FUSE_ROOT_ID);
        size_t n = fuse_add_direntry(req, out.data() + used, size - used, names[i], &st, i + 1);
        if (n > size - used) break;
        used += n;
    }
    fuse_reply_buf(req, out.data(), used);
}

void OnInit(void*, fuse_conn_info* conn) {
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: ceilingfs MOUNTPOINT MEGABYTES\n", stderr);
        return 2;
    }
    g_size = off_t(std::atoll(argv[2])) << 20;
    g_bytes.resize(2 * kPattern);
    for (size_t i = 0; i < g_bytes.size(); ++i) g_bytes[i] = char((i * 2654435761u) >> 13);

    fuse_lowlevel_ops ops{};
    ops.init = OnInit;
    ops.lookup = OnLookup;
    ops.getattr = OnGetattr;
    ops.open = OnOpen;
    ops.read = OnRead;
    ops.readdir = OnReaddir;
    const char* fuseArgv[] = {"ceilingfs", "-o", "fsname=ceilingfs,subtype=ceilingfs,default_permissions", nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(fuseArgv));
    fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, nullptr);
    fuse_opt_free_args(&args);
    if (!session || fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, argv[1]) != 0) {
        std::fprintf(stderr, "ceilingfs: cannot mount at %s\n", argv[1]);
        return 1;
    }
    fuse_loop_config config{};
    config.max_idle_threads = 10;
    int rc = fuse_session_loop_mt(session, &config);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    return rc < 0 ? 1 : 0;
}
