#!/bin/sh
# The rendering options on real photos: a face morph of the astronaut
# portrait and its mirror image (face lines only, bench/faces.zeltra), the
# black share of its frames, the round-trip PSNR and the cost per frame of
# each option (zeltra-bench-options), then GIF sizes of the same morph.
#   bench/options.sh BUILD_DIR
# Needs python3-skimage's sample photos and the ffmpeg program.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
data=$(dpkg -L python3-skimage | grep '/data/astronaut.png$' | xargs dirname)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -i "$data/astronaut.png" -pix_fmt bgr24 "$work/a.bmp"
ffmpeg -v error -i "$data/astronaut.png" -vf hflip -pix_fmt bgr24 "$work/b.bmp"
grep -m1 'model name' /proc/cpuinfo
"$build/bench/zeltra-bench-options" "$work/a.bmp" "$work/b.bmp" "$here/faces.zeltra" 29
sed "s|\"start\": null|\"start\": \"$work/a.bmp\"|; s|\"end\": null|\"end\": \"$work/b.bmp\"|" \
  "$here/faces.zeltra" >"$work/p.zeltra"
for dither in none bayer sierra; do
  "$build/cli/zeltra-batch" morph -q --project "$work/p.zeltra" --frames 27 --no-frames \
    --edges extend --sampling bilinear --video "$work/m.gif" --dither $dither
  echo "GIF, 27 frames, dither $dither: $(stat -c %s "$work/m.gif") bytes"
done
