#!/bin/sh
# Counts the syncs and opens of each phase of zandel_trash_bench (trash,
# restore, Empty Trash, in each trash) per photo, from an strace of the whole
# run: the bench marks each phase with a failing access() that names it.
#   bench/trash/count-syscalls.sh build/bin/zandel_trash_bench [folder]
set -eu
bench=$1
shift
photos=${ZANDEL_BENCH_PHOTOS:-300}
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
ZANDEL_BENCH_PHOTOS=$photos strace -f -qq -e trace=fsync,fdatasync,openat,open,access -o "$trace" "$bench" "$@"
awk -v photos="$photos" '
  /access\("\/@zandel-trash-bench\// {
    if (phase != "") report()
    match($0, /@zandel-trash-bench\/[^"]*/)
    phase = substr($0, RSTART + 20, RLENGTH - 20)
    syncs = 0; opens = 0
    next
  }
  phase == "" { next }
  /fsync\(|fdatasync\(/ { syncs++ }
  /openat\(|[^a-z]open\(/ { opens++ }
  function report() {
    if (phase !~ /untimed|end/) printf "%-16s %6.2f syncs %7.2f opens per photo\n", phase, syncs / photos, opens / photos
  }
  END { if (phase != "") report() }
' "$trace"
