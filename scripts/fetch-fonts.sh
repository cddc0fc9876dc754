#!/usr/bin/env bash
# Fetches the "Host Grotesk" font files (SIL Open Font License 1.1) that the
# kit embeds, from the npm registry, into zandel_ui_kit/fonts/host_grotesk.
# Only the Latin subset is taken: the other scripts of the supported languages
# come from the system's fallback fonts.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/npm-package.sh

package=@fontsource/host-grotesk
version=5.3.0
tarball_sha256=de11464b7c3029b7a977ffb38b02511e17ae5f0d8df4a030695af6e05da46e76
dest=zandel_ui_kit/fonts/host_grotesk

if [ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$version" ]; then exit 0; fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unpack_npm_package "$package" "$version" "$tarball_sha256" "$tmp"

rm -rf "$dest"
mkdir -p "$dest"
for weight in 300 400 500 600 700 800; do
  cp "$tmp/package/files/host-grotesk-latin-$weight-normal.woff" "$dest/"
done
cp "$tmp/package/LICENSE" "$dest/OFL.txt"
echo "$version" >"$dest/VERSION"
