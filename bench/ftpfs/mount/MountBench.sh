#!/usr/bin/env bash
# Times an FTP drive mounted by skiffd against curl straight from the server
# and against rclone's FTP mount, in one run against the same loopback
# vsftpd:
#   read_1gb_through_mount   cat of a 1 GB file: mount, curl, rclone
#   write_1gb_through_mount  cat of a local 1 GB file into the drive: mount, rclone
#   ls_10000_cold / _cached  ls -l of a 10,000-entry directory: mount, rclone
# Run by ./tw bench, or by hand: MountBench.sh BUILD/bin [size in MB].
# Needs root (vsftpd and the mounts), /dev/fuse, vsftpd and curl; rclone and
# hyperfine are used when there (apt-get install rclone hyperfine).
set -euo pipefail
[ -n "${BENCH_DEBUG:-}" ] && set -x
BIN=${1:?usage: MountBench.sh BUILD/bin [megabytes]}
MB=${2:-${BENCH_MB:-1024}}
RUNS=${BENCH_RUNS:-3}
ENTRIES=${BENCH_ENTRIES:-10000}

skip() { echo "ftpfs_mount_bench: skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "needs root (vsftpd)"
[ -e /dev/fuse ] || skip "/dev/fuse is missing"
[ -x /usr/sbin/vsftpd ] || skip "vsftpd is missing (apt-get install vsftpd)"
command -v curl >/dev/null || skip "curl is missing"
getent passwd ftp >/dev/null || skip "the user ftp is missing"
HAVE_RCLONE=$(command -v rclone >/dev/null && echo 1 || echo 0)
HAVE_HYPERFINE=$(command -v hyperfine >/dev/null && [ -z "${BENCH_NO_HYPERFINE:-}" ] && echo 1 || echo 0)

WORK=$(mktemp -d /tmp/mountbench-XXXXXX)
SKIFFD_PID= VSFTPD_PID= RCLONE_PID=
cleanup() {
    set +e
    [ -n "$RCLONE_PID" ] && { fusermount3 -u -z "$WORK/rclone" 2>/dev/null; kill "$RCLONE_PID"; wait "$RCLONE_PID"; } 2>/dev/null
    [ -n "$SKIFFD_PID" ] && { kill "$SKIFFD_PID"; wait "$SKIFFD_PID"; } 2>/dev/null
    [ -n "$VSFTPD_PID" ] && { kill "$VSFTPD_PID"; wait "$VSFTPD_PID"; } 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# --- the server --------------------------------------------------------------
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$WORK/root/pub/many" "$WORK/empty" "$WORK/drives" "$WORK/rclone" "$WORK/runtime"
chmod 0700 "$WORK/runtime"
cat > "$WORK/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$PORT
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
anon_root=$WORK/root
secure_chroot_dir=$WORK/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
connect_from_port_20=NO
xferlog_enable=NO
max_per_ip=0
max_clients=0
CONF
echo "ftpfs_mount_bench: making a $MB MB file and a $ENTRIES-entry directory"
dd if=/dev/urandom of="$WORK/root/pub/big.bin" bs=1M count="$MB" status=none
cp "$WORK/root/pub/big.bin" "$WORK/local.bin"
(cd "$WORK/root/pub/many" && seq -f "entry%05g.txt" 1 "$ENTRIES" | xargs touch)
chown -R ftp:ftp "$WORK/root/pub"
/usr/sbin/vsftpd "$WORK/vsftpd.conf" & VSFTPD_PID=$!
for _ in $(seq 50); do curl -s "ftp://127.0.0.1:$PORT/" -o /dev/null && break; sleep 0.1; done

# --- the two mounts ----------------------------------------------------------
export TW_RUNTIME_DIR="$WORK/runtime" TW_DRIVE_ROOT="$WORK/drives"
"$BIN/skiffd" --attach X: -o PA "127.0.0.1:$PORT;anonymous;bench@example.org" "$WORK/skiffd.log" 0 >"$WORK/skiffd.out" 2>&1 & SKIFFD_PID=$!
for _ in $(seq 100); do mountpoint -q "$WORK/drives/X" && break; sleep 0.1; done
mountpoint -q "$WORK/drives/X" || { cat "$WORK/skiffd.out"; skip "skiffd did not mount X:"; }
DRIVE="$WORK/drives/X/pub"
reattach() { "$BIN/skiffattach" -d X: >/dev/null && "$BIN/skiffattach" X: -o PA "127.0.0.1:$PORT;anonymous;bench@example.org" >/dev/null; }

rclone_mount() {
    rclone mount ":ftp,host=127.0.0.1,port=$PORT,user=anonymous,pass=$(rclone obscure bench):/" "$WORK/rclone" \
        --read-only=false >/dev/null 2>&1 & RCLONE_PID=$!
    for _ in $(seq 100); do mountpoint -q "$WORK/rclone" && return 0; sleep 0.1; done
    return 1
}
rclone_remount() {
    fusermount3 -u -z "$WORK/rclone" 2>/dev/null || true
    kill "$RCLONE_PID" 2>/dev/null; wait "$RCLONE_PID" 2>/dev/null || true
    rclone_mount
}
if [ "$HAVE_RCLONE" = 1 ]; then rclone_mount || HAVE_RCLONE=0; fi
export -f reattach rclone_mount rclone_remount
export BIN PORT WORK

# --- timing ------------------------------------------------------------------
# median CMD [PREPARE]: the median wall time of RUNS runs, in seconds.
median() {
    local cmd=$1 prepare=${2:-true}
    if [ "$HAVE_HYPERFINE" = 1 ]; then
        hyperfine -N --runs "$RUNS" --prepare "bash -c '$prepare'" --export-json "$WORK/h.json" "bash -c '$cmd'" >/dev/null
        python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$WORK/h.json"
        return
    fi
    local times=()
    for _ in $(seq "$RUNS"); do
        bash -c "$prepare" >/dev/null 2>&1
        local t0 t1; t0=$(date +%s.%N); bash -c "$cmd" >/dev/null; t1=$(date +%s.%N)
        times+=("$(awk "BEGIN { print $t1 - $t0 }")")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.3f\n", a[int((NR+1)/2)]}'
}
rate() { awk "BEGIN { printf \"%.0f\", $MB / $1 }"; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

echo "ftpfs_mount_bench: $RUNS runs each (medians); vsftpd on 127.0.0.1:$PORT"
printf '%-28s %10s %12s\n' case seconds "MB/s"
t_mount=$(median "cat $DRIVE/big.bin > /dev/null")
t_curl=$(median "curl -s ftp://127.0.0.1:$PORT/pub/big.bin -o /dev/null")
printf '%-28s %10s %12s\n' read_1gb_through_mount "$t_mount" "$(rate "$t_mount")"
printf '%-28s %10s %12s\n' read_1gb_curl "$t_curl" "$(rate "$t_curl")"
echo "  mount / curl: $(ratio "$t_curl" "$t_mount") (goal >= 0.80)"
if [ "$HAVE_RCLONE" = 1 ]; then
    t_rc=$(median "cat $WORK/rclone/pub/big.bin > /dev/null")
    printf '%-28s %10s %12s\n' read_1gb_rclone "$t_rc" "$(rate "$t_rc")"
    echo "  mount / rclone: $(ratio "$t_rc" "$t_mount") (goal >= 1)"
fi

t_wmount=$(median "cat $WORK/local.bin > $DRIVE/written.bin")
printf '%-28s %10s %12s\n' write_1gb_through_mount "$t_wmount" "$(rate "$t_wmount")"
cmp -s "$WORK/local.bin" "$WORK/root/pub/written.bin" || echo "  WRONG: the written file differs"
if [ "$HAVE_RCLONE" = 1 ]; then
    t_wrc=$(median "cat $WORK/local.bin > $WORK/rclone/pub/written-rclone.bin")
    printf '%-28s %10s %12s\n' write_1gb_rclone "$t_wrc" "$(rate "$t_wrc")"
    echo "  mount / rclone: $(ratio "$t_wrc" "$t_wmount") (goal >= 1)"
fi

t_lcold=$(median "ls -l $DRIVE/many > /dev/null" "reattach")
t_lwarm=$(median "ls -l $DRIVE/many > /dev/null" "ls -l $DRIVE/many")
printf '%-28s %10s\n' ls_10000_cold_mount "$t_lcold" ls_10000_cached_mount "$t_lwarm"
if [ "$HAVE_RCLONE" = 1 ]; then
    t_rcold=$(median "ls -l $WORK/rclone/pub/many > /dev/null" "rclone_remount")
    t_rwarm=$(median "ls -l $WORK/rclone/pub/many > /dev/null" "ls -l $WORK/rclone/pub/many")
    printf '%-28s %10s\n' ls_10000_cold_rclone "$t_rcold" ls_10000_cached_rclone "$t_rwarm"
    echo "  cold mount / rclone: $(ratio "$t_rcold" "$t_lcold"), cached: $(ratio "$t_rwarm" "$t_lwarm") (goal >= 1)"
fi
[ "$(ls "$DRIVE/many" | wc -l)" -eq "$ENTRIES" ] || echo "  WRONG: the mount lists $(ls "$DRIVE/many" | wc -l) entries"
