# Sourced by the fetch scripts: unpacks one npm package, checked against its
# known checksum, into a folder.
#   unpack_npm_package PACKAGE VERSION SHA256 INTO [MEMBER...]
unpack_npm_package() {
  local package=$1 version=$2 sha256=$3 into=$4
  shift 4
  local name=${package#@}
  (cd "$into" && npm pack --silent "$package@$version" >/dev/null)
  local tarball="$into/${name//\//-}-$version.tgz"
  echo "$sha256  $tarball" | sha256sum --check --quiet
  tar -xzf "$tarball" -C "$into" "$@"
}
