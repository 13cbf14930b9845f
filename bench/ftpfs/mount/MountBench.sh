#!/usr/bin/env bash
# Times an FTP drive mounted by skiffd against the other ways to the same
# loopback vsftpd, in one run, interleaved (every round runs every case once,
# each round starting at another case), so that load changes hit all alike:
#   read   cat of a 1 GB file: the ceiling (an in-memory FUSE file system
#          mounted like the drives, ceilingfs), skiffd at trace level 0,
#          skiffd at trace level 37 (log file and standard output), curl,
#          rclone mount
#   write  a local 1 GB file into the drive: skiffd, curl -T, rclone mount
#   ls     ls -l of a 10,000-entry directory, cold and cached: skiffd, rclone
# Each run is timed by /usr/bin/time (wall, the client's CPU); the CPU of
# the serving process (skiffd, rclone, ceilingfs) comes from /proc before
# and after. Prints medians, the spread (min-max) and the load average.
# Run by ./tw bench, or by hand: MountBench.sh BUILD/bin [size in MB].
# Needs root (vsftpd and the mounts), /dev/fuse, vsftpd and curl; rclone is
# timed when there (apt-get install rclone).
#   BENCH_RUNS=5 rounds, BENCH_ENTRIES=10000, BENCH_ONLY="read write ls"
#   BENCH_BASELINE=DIR also reads with the skiffd of another build tree (DIR
#   is its bin folder: its skiffd finds its own libraries), at level 0,
#   timed in the same rounds: a change's gain measured side by side.
set -euo pipefail
[ -n "${BENCH_DEBUG:-}" ] && set -x
BIN=${1:?usage: MountBench.sh BUILD/bin [megabytes]}
MB=${2:-${BENCH_MB:-1024}}
RUNS=${BENCH_RUNS:-5}
ENTRIES=${BENCH_ENTRIES:-10000}
ONLY=${BENCH_ONLY:-read write ls}

skip() { echo "ftpfs_mount_bench: skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "needs root (vsftpd)"
[ -e /dev/fuse ] || skip "/dev/fuse is missing"
[ -x /usr/sbin/vsftpd ] || skip "vsftpd is missing (apt-get install vsftpd)"
[ -x /usr/bin/time ] || skip "/usr/bin/time is missing (apt-get install time)"
command -v curl >/dev/null || skip "curl is missing"
getent passwd ftp >/dev/null || skip "the user ftp is missing"
HAVE_RCLONE=$(command -v rclone >/dev/null && echo 1 || echo 0)
HAVE_CEILING=$([ -x "$BIN/ceilingfs" ] && echo 1 || echo 0)

WORK=$(mktemp -d /tmp/mountbench-XXXXXX)
PIDS=()
cleanup() {
    set +e
    for m in "$WORK/rclone" "$WORK/ceiling"; do mountpoint -q "$m" && fusermount3 -u -z "$m"; done
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
wait_for() { # seconds, command...: polls the command until it holds
    local tries=$(($1 * 20)); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    return 1
}

# --- the server --------------------------------------------------------------
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$WORK/root/pub/many" "$WORK/empty" "$WORK/rclone" "$WORK/ceiling"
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
/usr/sbin/vsftpd "$WORK/vsftpd.conf" & PIDS+=($!)
wait_for 5 curl -s "ftp://127.0.0.1:$PORT/" -o /dev/null || skip "vsftpd did not start"
URL="ftp://127.0.0.1:$PORT/pub"

# --- the mounts --------------------------------------------------------------
# Two daemons, each with a runtime folder of its own: trace level 0 (no
# log) on X:, the default level 37 with a log file on Y:.
start_skiffd() { # name letter level [logfile [bindir]]
    local name=$1 letter=$2 level=$3 log=${4:-} bin=${5:-$BIN}
    mkdir -p "$WORK/$name/runtime" "$WORK/$name/drives"; chmod 0700 "$WORK/$name/runtime"
    TW_RUNTIME_DIR="$WORK/$name/runtime" TW_DRIVE_ROOT="$WORK/$name/drives" \
        "$bin/skiffd" --attach "$letter:" -o PA "127.0.0.1:$PORT;anonymous;bench@example.org" \
        "$log" "$level" >"$WORK/$name.out" 2>&1 & PIDS+=($!)
    eval "${name^^}_PID=$!"
    wait_for 10 mountpoint -q "$WORK/$name/drives/$letter" || { cat "$WORK/$name.out"; skip "skiffd did not mount $letter:"; }
}
# An empty log name: standard output only (the level needs a place).
start_skiffd quiet X 0 ""
start_skiffd traced Y 37 "$WORK/traced.log"
QUIET=$WORK/quiet/drives/X/pub TRACED=$WORK/traced/drives/Y/pub
BASELINE=${BENCH_BASELINE:-}
if [ -n "$BASELINE" ]; then
    [ -x "$BASELINE/skiffd" ] || skip "BENCH_BASELINE=$BASELINE holds no skiffd"
    start_skiffd baseline B 0 "" "$BASELINE"
fi
reattach() {
    TW_RUNTIME_DIR="$WORK/quiet/runtime" "$BIN/skiffattach" -d X: >/dev/null &&
        TW_RUNTIME_DIR="$WORK/quiet/runtime" "$BIN/skiffattach" X: -o PA "127.0.0.1:$PORT;anonymous;bench@example.org" >/dev/null &&
        wait_for 10 mountpoint -q "$WORK/quiet/drives/X"
}

RCLONE_PID=
rclone_mount() {
    rclone mount ":ftp,host=127.0.0.1,port=$PORT,user=anonymous,pass=$(rclone obscure bench):/" "$WORK/rclone" \
        --read-only=false >/dev/null 2>&1 & RCLONE_PID=$!; PIDS+=($RCLONE_PID)
    wait_for 10 mountpoint -q "$WORK/rclone"
}
rclone_remount() {
    fusermount3 -u -z "$WORK/rclone" 2>/dev/null || true
    kill "$RCLONE_PID" 2>/dev/null; wait "$RCLONE_PID" 2>/dev/null || true
    rclone_mount
}
if [ "$HAVE_RCLONE" = 1 ]; then rclone_mount || HAVE_RCLONE=0; fi
CEILING_PID=
if [ "$HAVE_CEILING" = 1 ]; then
    "$BIN/ceilingfs" "$WORK/ceiling" "$MB" & CEILING_PID=$!; PIDS+=($CEILING_PID)
    wait_for 10 mountpoint -q "$WORK/ceiling" || HAVE_CEILING=0
fi

# --- timing ------------------------------------------------------------------
RESULTS=$WORK/results.tsv
: > "$RESULTS"
ticks() { # pid: user + system CPU ticks of the process so far (0 when none)
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] || { echo 0; return; }
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
# one CASE SERVERPID PREPARE CMD: times one run and appends
# "case wall clientcpu servercpu" (seconds) to the results.
one() {
    local name=$1 server=$2 prepare=$3 cmd=$4
    bash -c "$prepare" >/dev/null 2>&1 || true
    local before after
    before=$(ticks "$server")
    /usr/bin/time -f '%e %U %S' -o "$WORK/time.out" bash -c "$cmd" >/dev/null
    after=$(ticks "$server")
    read -r wall user sys < "$WORK/time.out"
    local hz; hz=$(getconf CLK_TCK)
    awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v d=$((after - before)) -v hz="$hz" \
        'BEGIN { printf "%s\t%s\t%.2f\t%.2f\n", n, w, u + s, d / hz }' >> "$RESULTS"
}
export -f reattach rclone_mount rclone_remount wait_for
export BIN PORT WORK

# Each case: name, serving process, preparation, command.
CASES=()
add() { CASES+=("$1|$2|$3|$4"); }
for part in $ONLY; do
    case $part in
    read)
        [ "$HAVE_CEILING" = 1 ] && add read_ceiling "$CEILING_PID" true "cat $WORK/ceiling/big.bin"
        add read_skiffd_level0 "$QUIET_PID" true "cat $QUIET/big.bin"
        add read_skiffd_level37 "$TRACED_PID" true "cat $TRACED/big.bin"
        [ -n "$BASELINE" ] && add read_baseline "$BASELINE_PID" true "cat $WORK/baseline/drives/B/pub/big.bin"
        add read_curl "" true "curl -s $URL/big.bin -o /dev/null"
        [ "$HAVE_RCLONE" = 1 ] && add read_rclone "$RCLONE_PID" true "cat $WORK/rclone/pub/big.bin"
        ;;
    write)
        add write_skiffd_level0 "$QUIET_PID" "rm -f $WORK/root/pub/w0.bin" "cat $WORK/local.bin > $QUIET/w0.bin"
        add write_curl "" "rm -f $WORK/root/pub/wc.bin" "curl -s -T $WORK/local.bin $URL/wc.bin"
        [ "$HAVE_RCLONE" = 1 ] && add write_rclone "$RCLONE_PID" "rm -f $WORK/root/pub/wr.bin" \
            "cat $WORK/local.bin > $WORK/rclone/pub/wr.bin"
        ;;
    ls)
        add ls_cold_skiffd "$QUIET_PID" reattach "ls -l $QUIET/many"
        add ls_cached_skiffd "$QUIET_PID" "ls -l $QUIET/many" "ls -l $QUIET/many"
        if [ "$HAVE_RCLONE" = 1 ]; then
            add ls_cold_rclone "" rclone_remount "ls -l $WORK/rclone/pub/many"
            add ls_cached_rclone "" "ls -l $WORK/rclone/pub/many" "ls -l $WORK/rclone/pub/many"
        fi
        ;;
    esac
done

# An idle daemon uses no CPU: its ticks over two quiet seconds.
idle_before=$(ticks "$QUIET_PID"); sleep 2; idle_after=$(ticks "$QUIET_PID")
LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
echo "ftpfs_mount_bench: $RUNS interleaved rounds of ${#CASES[@]} cases; vsftpd on 127.0.0.1:$PORT; load $LOAD_START; $(nproc) CPUs"
for round in $(seq "$RUNS"); do
    n=${#CASES[@]}
    for i in $(seq 0 $((n - 1))); do
        IFS='|' read -r name server prepare cmd <<< "${CASES[$(((i + round) % n))]}"
        one "$name" "$server" "$prepare" "$cmd"
    done
done
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)

for part in $ONLY; do
    case $part in
    read) cmp -s "$WORK/root/pub/big.bin" <(cat "$QUIET/big.bin") || echo "  WRONG: the drive read other bytes" ;;
    write) cmp -s "$WORK/local.bin" "$WORK/root/pub/w0.bin" || echo "  WRONG: the written file differs" ;;
    ls) [ "$(ls "$QUIET/many" | wc -l)" -eq "$ENTRIES" ] || echo "  WRONG: the drive lists $(ls "$QUIET/many" | wc -l) entries" ;;
    esac
done

python3 - "$RESULTS" "$MB" "$((idle_after - idle_before))" "$LOAD_START" "$LOAD_END" "${#CASES[@]}" <<'PY'
import statistics, sys
rows = [line.split("\t") for line in open(sys.argv[1]).read().splitlines()]
mb, idle, load0, load1 = float(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
per_round = int(sys.argv[6])
cases = {}
rounds = {}  # case -> {round: wall}
for i, (name, wall, client, server) in enumerate(rows):
    cases.setdefault(name, []).append((float(wall), float(client), float(server)))
    rounds.setdefault(name, {})[i // per_round] = float(wall)
med = lambda name, i: statistics.median(r[i] for r in cases[name])
print("%-22s %8s %13s %8s %10s %10s %11s" % ("case", "median s", "min-max s", "MB/s", "client CPU", "server CPU", "CPU s/GB"))
for name, runs in cases.items():
    walls = [r[0] for r in runs]
    cpu = med(name, 1) + med(name, 2)
    line = "%-22s %8.3f %6.3f-%-6.3f %8.0f %10.2f %10.2f" % (name, med(name, 0), min(walls), max(walls),
                                                          mb / med(name, 0), med(name, 1), med(name, 2))
    if not name.startswith("ls_"):
        # curl does the whole transfer in its own process; a drive's is
        # the serving process's CPU (what cat spends is the same for all).
        per_gb = (med(name, 1) if "curl" in name else med(name, 2)) * 1024 / mb
        line += " %11.2f" % per_gb
    print(line)
def ratio(text, drive, other, goal=None):  # the drive's speed over the other's
    if drive in cases and other in cases:
        r = med(other, 0) / med(drive, 0)
        # The same ratio taken within each round (the cases of one round run
        # side by side, so load changes between rounds cancel out).
        paired = [rounds[other][k] / rounds[drive][k] for k in rounds[drive] if k in rounds[other]]
        each = "  per round %.2f (%.2f-%.2f)" % (statistics.median(paired), min(paired), max(paired)) if paired else ""
        verdict = ""
        if goal:
            verdict = "  (goal >= %s: %s)" % (goal, "met" if r >= float(goal) else "NOT met")
        print("  %-40s %5.2f%s%s" % (text, r, each, verdict))
def cpu_ratio(text, drive, goal):
    if drive in cases and "read_curl" in cases:
        r = med(drive, 2) / med("read_curl", 1)
        print("  %-40s %5.2f  (goal <= %s: %s)" % (text, r, goal, "met" if r <= float(goal) else "NOT met"))
print("speed ratios (medians):")
ratio("read: skiffd / ceiling", "read_skiffd_level0", "read_ceiling", "0.8")
ratio("read: skiffd / rclone", "read_skiffd_level0", "read_rclone", "2")
ratio("read: skiffd / curl", "read_skiffd_level0", "read_curl")
ratio("read: skiffd / baseline build", "read_skiffd_level0", "read_baseline")
ratio("read: level 37 / level 0", "read_skiffd_level37", "read_skiffd_level0", "0.9")
ratio("write: skiffd / curl -T", "write_skiffd_level0", "write_curl", "0.6")
ratio("write: skiffd / rclone", "write_skiffd_level0", "write_rclone", "1.5")
ratio("ls cold: skiffd / rclone", "ls_cold_skiffd", "ls_cold_rclone")
ratio("ls cached: skiffd / rclone", "ls_cached_skiffd", "ls_cached_rclone")
print("CPU ratios (serving process per read, medians):")
cpu_ratio("skiffd level 0 / curl", "read_skiffd_level0", "3")
cpu_ratio("skiffd level 37 / curl", "read_skiffd_level37", "3")
print("idle daemon: %d CPU ticks in 2 s; load %s at the start, %s at the end" % (idle, load0, load1))
PY
