#!/usr/bin/env bash
# Builds the benchmark corpus from real photos that Debian's wallpaper and
# background packages ship, plus screenshots from a Debian manual, with the
# generated variants and the scale sets (see make_corpus.cpp). Installs the
# packages when missing.
#
#   bench/make-corpus.sh [output folder] [zandel_make_corpus binary] [fixture folder]
#
# The mixed-format library takes its RAW photos from the fixture folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus-script.sh
source "$here/corpus-script.sh"

packages=(plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers lomiri-wallpapers-20.04 gnome-backgrounds
  debian-edu-doc-en)
install_packages "${packages[@]}"

photos=()
# Plasma wallpapers: the largest rendering of each (they ship one picture in several sizes).
for dir in /usr/share/wallpapers/*/contents; do
  for images in "$dir/images"; do
    [ -d "$images" ] || continue
    largest=$(find "$images" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' \) -printf '%s %p\n' |
      sort -n | tail -1 | cut -d' ' -f2-)
    [ -n "$largest" ] && photos+=("$largest")
  done
done
while IFS= read -r file; do photos+=("$file"); done < <(
  find /usr/share/backgrounds -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.webp' \) \
    -size +150k | sort)

# One rendering per picture: dark, light and colour variants and other sizes of
# one wallpaper would be similar pictures under different labels.
mapfile -t photos < <(printf '%s\n' "${photos[@]}" | grep -Ev \
  '/images_dark/|-d\.webp$|Elephants_[0-9]|Ubuntu-Mate-(Cold|Dark|Radioactive)|MATE-Stripes-Light')

# One entry per distinct file.
mapfile -t photos < <(for f in "${photos[@]}"; do printf '%s %s\n' "$(sha256sum "$f" | cut -c1-64)" "$f"; done |
  sort -u -k1,1 | cut -d' ' -f2- | sort)

shots=$(find /usr/share/doc/debian-edu-doc-en -type d -name '*manual-images' | head -1)
rm -rf "$out"
echo "Building the corpus from ${#photos[@]} photos into $out"
"$tool" "$out" "${shots:--}" "${photos[@]}"
echo "$(wc -l <"$out/labels.tsv") files labelled"
# The scale sets, made from the speed photos: 1x, 2x and 4x of them,
# progressive JPEGs, large photos and a library of every format.
for set in SCALE=1 PROGRESSIVE=360 LARGE=48; do
  env "ZANDEL_CORPUS_$set" "$tool" "$out" - -
done
raws=()
for raw in src-exiv2/Canon-R6-pruned.CR3 src-exiv2/IMG_1361.dng src-libimage-exiftool-perl/CanonRaw.cr3 \
  src-libimage-exiftool-perl/DNG.dng src-tracker-miners/functional-tests/test-extraction-data/images/raw-cr2.cr2; do
  if [ -f "$fixtures/raw/$raw" ]; then raws+=("$fixtures/raw/$raw"); fi
done
ZANDEL_CORPUS_MIXED=1 "$tool" "$out" - "${raws[@]:--}"
echo "scale sets: $(find "$out/scale" "$out/progressive" "$out/large" "$out/mixed" -type f | wc -l) files"
