#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 and runs it there.
#
#   scripts/test-deb.sh [BUILD]      (BUILD holds zeltra_*.deb; default build-deb, `make deb`)
#
# A minimal Debian 12 (debootstrap --variant=minbase bookworm) from the
# Debian mirror gets the package through apt, which must find every library
# the package depends on and nothing more (no recommended packages). There
# it runs: zeltra --version and --help with no display, zeltra-batch --help,
# a small morph of a BMP and a PNG into frames and an MP4 (the frames must be
# the bytes the build's own tool writes), the manual pages, the bash
# completion, and the window started on Qt's offscreen platform.
#
# It needs root (debootstrap, chroot, mounts) and the mirror; without either
# it says why and exits 0 ("skipped"), or 1 when ZELTRA_DEB_REQUIRED=1.
# The fresh base system is kept as a tarball ($ZELTRA_DEB_CACHE) so that a
# second run unpacks it instead of fetching it again; every run installs
# into a new copy.
set -euo pipefail

BUILD=${1:-build-deb}
MIRROR=${ZELTRA_DEB_MIRROR:-http://deb.debian.org/debian}
SECURITY=${ZELTRA_DEB_SECURITY:-http://deb.debian.org/debian-security}
CACHE=${ZELTRA_DEB_CACHE:-/var/tmp/zeltra-deb-bookworm.tar}
started=$(date +%s)

skip() {
    echo "test-deb: skipped: $*"
    [ "${ZELTRA_DEB_REQUIRED:-0}" = 1 ] && exit 1
    exit 0
}
fail() {
    echo "test-deb: FAILED: $*" >&2
    exit 1
}

deb=$(ls "$BUILD"/zeltra_*.deb 2>/dev/null | tail -n 1 || true)
[ -n "$deb" ] || fail "no zeltra_*.deb in $BUILD (make deb)"
BUILD=$(cd "$BUILD" && pwd)
[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap and chroot"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/install-deps.sh)"
if [ ! -s "$CACHE" ]; then
    command -v curl >/dev/null && ! curl -sfI --max-time 10 "$MIRROR/dists/bookworm/Release" >/dev/null &&
        skip "the Debian mirror $MIRROR cannot be reached"
fi

root=$(mktemp -d /var/tmp/zeltra-deb-root.XXXXXX)
cleanup() {
    for m in dev/pts dev proc; do
        mountpoint -q "$root/$m" && umount -l "$root/$m"
    done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

if [ -s "$CACHE" ]; then
    tar -xf "$CACHE" -C "$root"
else
    echo "test-deb: debootstrap bookworm from $MIRROR"
    debootstrap --variant=minbase bookworm "$root" "$MIRROR" >"$root.log" 2>&1 ||
        { tail -n 20 "$root.log" >&2; rm -f "$root.log"; skip "debootstrap failed (no mirror?)"; }
    rm -f "$root.log"
    tar -cf "$CACHE.part" -C "$root" . && mv "$CACHE.part" "$CACHE"
fi
chmod 755 "$root"  # apt's own user reads its lists there
echo "test-deb: base system ready after $(($(date +%s) - started)) s"

mount -t proc proc "$root/proc" || skip "cannot mount /proc in the chroot (a container without CAP_SYS_ADMIN?)"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The point releases and security updates too: the package's Depends carry
# the versions of the machine it was built on.
cat >"$root/etc/apt/sources.list" <<EOF
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY bookworm-security main
EOF
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cp "$deb" "$root/tmp/zeltra.deb"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    /tmp/zeltra.deb >/dev/null
echo "test-deb: installed $(basename "$deb") after $(($(date +%s) - started)) s"

# --- the programs, with no display ---
expect_begins() {  # what, text, beginning
    case $2 in "$3"*) ;; *) fail "$1 says: $2" ;; esac
}
version=$(in_root zeltra --version) || fail "zeltra --version"
expect_begins "zeltra --version" "$version" "zeltra "
expect_begins "zeltra --help" "$(in_root zeltra --help)" "Usage: zeltra"
expect_begins "zeltra-batch --version" "$(in_root zeltra-batch --version)" "zeltra-batch ${version#zeltra }"
expect_begins "zeltra-batch --help" "$(in_root zeltra-batch --help)" "Usage: zeltra-batch"

# --- a small morph: a BMP into a PNG, frames and an MP4 ---
work=$root/tmp/morph
mkdir -p "$work/host" "$work/out"
python3 - "$work" <<'EOF'
import struct, sys, zlib
d = sys.argv[1]
w, h = 24, 16
def bmp(path, px):
    row = (3 * w + 3) & ~3
    data = b"".join(bytes(v for x in range(w) for v in px(x, y)) + b"\0" * (row - 3 * w)
                    for y in range(h))
    head = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + data)
def png(path, px):
    raw = b"".join(b"\0" + bytes(v for x in range(w) for v in px(x, y)) for y in range(h))
    chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
bmp(d + "/s.bmp", lambda x, y: (x * 10, y * 15, 100))
png(d + "/e.png", lambda x, y: (200 - y * 10, x * 9, 50))
pair = [2, 2, 20, 4, 3, 3, 21, 12, 1, 2, 0.5]
open(d + "/p.vek", "wb").write(struct.pack("<11f", *pair))
EOF
morph=(morph -q --start s.bmp --end e.png --vectors p.vek --frames 3)
in_root sh -c "cd /tmp/morph && zeltra-batch ${morph[*]} --prefix out/f --video out/m.mp4" ||
    fail "zeltra-batch morph"
(cd "$work" && "$BUILD/cli/zeltra-batch" "${morph[@]}" --prefix host/f) ||
    fail "the build's own zeltra-batch morph"
for k in 1 2 3; do
    cmp -s "$work/out/f$k.bmp" "$work/host/f$k.bmp" || fail "frame $k differs from the build's"
done
[ -s "$work/out/m.mp4" ] || fail "no video written"
echo "test-deb: morph: 3 frames as the build makes them and $(stat -c %s "$work/out/m.mp4") bytes of MP4"

# --- the face detector's AVX2 module, where the programs look for their modules ---
faces_module=$(in_root sh -c 'dpkg -L zeltra | grep "/zeltra-batch-faces.so$"' || true)
if [ -n "$faces_module" ]; then
    in_root test -f "$(dirname "$faces_module")/zeltra-faces-avx2.so" ||
        fail "no zeltra-faces-avx2.so beside $faces_module"
    echo "test-deb: the face detector's AVX2 module is installed beside the face module"
fi

# --- manual pages and completion ---
for page in zeltra zeltra-batch; do
    [ -f "$root/usr/share/man/man1/$page.1" ] || fail "no manual page $page.1"
    [ -f "$root/usr/share/bash-completion/completions/$page" ] || fail "no completion for $page"
done
offered=$(in_root bash -c 'source /usr/share/bash-completion/completions/zeltra-batch
    COMP_WORDS=(zeltra-batch mo); COMP_CWORD=1; _zeltra_batch; echo "${COMPREPLY[*]}"')
[ "$offered" = morph ] || fail "completion of 'zeltra-batch mo' offers '$offered'"

# --- the window on the offscreen platform: still up after 5 s, no complaint ---
set +e
in_root sh -c 'cd /tmp/morph && QT_QPA_PLATFORM=offscreen timeout 5 zeltra s.bmp p.vek' \
    >"$work/window.txt" 2>&1
status=$?
set -e
[ $status -eq 124 ] || { cat "$work/window.txt" >&2; fail "the offscreen window ended with $status"; }
[ -s "$work/window.txt" ] && sed 's/^/test-deb: the window said: /' "$work/window.txt"
version=$(in_root env QT_QPA_PLATFORM=offscreen zeltra --version)
expect_begins "offscreen zeltra --version" "$version" "zeltra "

echo "test-deb: passed in $(($(date +%s) - started)) s on a clean Debian 12"
