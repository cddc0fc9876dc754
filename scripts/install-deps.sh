#!/usr/bin/env bash
# Installs the Debian packages Zandel needs to build, run and test.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6svg6 libqt6opengl6-dev libgl-dev qt6-qpa-plugins
  qcoro-qt6-dev
  libicu-dev libexif-dev
  libgtest-dev libgmock-dev
  libvips-dev libraw-dev libsqlite3-dev libxxhash-dev libjpeg-dev
  # libFuzzer and its sanitizers come with Debian's clang (scripts/fuzz.sh).
  clang libclang-rt-14-dev
  # HEIC/HEIF through libvips: Debian 12's libheif carries its decoders (HEVC by libde265).
  libheif1 libde265-0
  # The photo views: WebP and TIFF readers for Qt, HEIC/HEIF through the application's libheif reader,
  # WebP decoded at the shown size through libwebp.
  qt6-image-formats-plugins libheif-dev libwebp-dev
  fonts-dejavu-core
  # The Windows lane: a mingw-w64 cross compiler and Wine to run its tests.
  g++-mingw-w64-x86-64-posix wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm fetches the bundled font and icons; Debian's package only when no npm is there.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: npm"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
if ! bash "$(dirname "$0")/fetch-fonts.sh"; then
  echo "warning: the Host Grotesk font could not be fetched; the build falls back to the system font" >&2
fi
# The icons have no fallback: the build needs them.
bash "$(dirname "$0")/fetch-icons.sh"
