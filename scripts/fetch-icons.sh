#!/usr/bin/env bash
# Fetches the Material Symbols icons (Apache License 2.0) that the kit embeds,
# from the npm registry, into zandel_ui_kit/icons/material_symbols: only the
# outlined icons named in zandel_ui_kit/icons/material_symbols.txt, and the
# licence. Run again after adding a name to that list.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/npm-package.sh

package=@material-symbols/svg-400
version=0.48.2
tarball_sha256=435f5393b5d3f7ee19ae683aaeb9a9a1b87636e459b0d38ca254e6e1e409f349
list=zandel_ui_kit/icons/material_symbols.txt
dest=zandel_ui_kit/icons/material_symbols

names=$(grep -v '^#' "$list" | sed '/^[[:space:]]*$/d')
stamp="$version $(printf '%s\n' "$names" | sha256sum | cut -d' ' -f1)"
if [ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$stamp" ]; then exit 0; fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unpack_npm_package "$package" "$version" "$tarball_sha256" "$tmp" package/LICENSE package/outlined

rm -rf "$dest"
mkdir -p "$dest"
for name in $names; do
  if [ ! -f "$tmp/package/outlined/$name.svg" ]; then
    echo "no icon \"$name\" in $package $version" >&2
    exit 1
  fi
  cp "$tmp/package/outlined/$name.svg" "$dest/"
done
{
  echo "Material Symbols by Google (npm package $package $version), used under the Apache License 2.0."
  echo
  cat "$tmp/package/LICENSE"
} >"$dest/LICENSE"
echo "$stamp" >"$dest/VERSION"
