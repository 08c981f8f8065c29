#!/usr/bin/env bash
# The peak memory (maximum resident set, /usr/bin/time -v) of a morph written
# only as a video, by picture size and frame count: what the encoder keeps
# in flight must not grow with the frames.
#
#   bench/videomemory.sh [BUILD] [SIZExFRAMES ...] [--format mp4|webm]
#   bench/videomemory.sh build 4096x3 4096x60 8192x3 8192x60
#
# Pictures are square, SIZE pixels a side, made once in a scratch folder
# (a gradient with some texture, so that the encoder has work to do); one
# pair of lines. Prints the CPU model, then per run the size, the frames,
# the peak resident memory, the wall time and the video's size.
set -euo pipefail

BUILD=${1:-build}
shift || true
format=mp4
runs=()
while [ $# -gt 0 ]; do
    case $1 in
        --format) format=$2; shift 2 ;;
        *) runs+=("$1"); shift ;;
    esac
done
[ ${#runs[@]} -gt 0 ] || runs=(1024x60 4096x3 4096x60)
tool=$(cd "$BUILD/cli" && pwd)/zeltra-batch
[ -x "$tool" ] || { echo "no $tool (build first)" >&2; exit 1; }
scratch=$(mktemp -d /var/tmp/zeltra-videomemory.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
printf '%-6s %-6s %-6s %12s %9s %12s\n' size frames format "peak RSS MB" "wall s" "video bytes"
for run in "${runs[@]}"; do
    size=${run%x*}
    frames=${run#*x}
    if [ ! -f "$scratch/s$size.bmp" ]; then
        /usr/bin/python3 - "$scratch" "$size" <<'EOF'
import struct, sys
d, n = sys.argv[1], int(sys.argv[2])
def bmp(path, shift):
    rows = []
    for y in range(n):
        base = bytes(((x * 7 + y * 3 + shift) ^ (x * y >> 9)) & 255 for x in range(256))
        rows.append((base * (3 * n // 256 + 1))[: 3 * n])
    data = b"".join(rows)
    head = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + data)
bmp(f"{d}/s{n}.bmp", 0)
bmp(f"{d}/e{n}.bmp", 90)
q = n / 8
open(f"{d}/p{n}.vek", "wb").write(struct.pack("<11f", q, q, 7 * q, 2 * q, 2 * q, q, 6 * q, 3 * q, 1, 2, 0.5))
EOF
    fi
    rm -f "$scratch/out.$format"
    if /usr/bin/time -v -o "$scratch/time.txt" "$tool" morph -q --start "$scratch/s$size.bmp" \
        --end "$scratch/e$size.bmp" --vectors "$scratch/p$size.vek" --frames "$frames" \
        --no-frames --video "$scratch/out.$format" 2>"$scratch/err.txt"; then
        bytes=$(stat -c %s "$scratch/out.$format")
    else
        bytes="failed: $(head -c 80 "$scratch/err.txt")"
    fi
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time.txt")
    printf '%-6s %-6s %-6s %12d %9s %12s\n' "$size" "$frames" "$format" $((rss / 1024)) "$wall" "$bytes"
done
