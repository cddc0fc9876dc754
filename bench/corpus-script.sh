# Sourced by the corpus scripts (after they set `here` to their folder): their
# arguments [output folder] [zandel_make_corpus binary] [fixture folder] with
# defaults, and install_packages, which installs the Debian packages named as
# arguments that are not installed yet.
out=${1:-/tmp/zandel-corpus}
tool=${2:-build-release/bin/zandel_make_corpus}
fixtures=${3:-$here/../../shared/fixtures/photos}

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
