#!/usr/bin/env bash
# Takes real screenshots for the flags set: a private X server at the pixel
# sizes of common screens (desktops, laptops at 1x and 2x, tablets, phones), a
# window manager with a panel, a wallpaper (plain gradients, soft and
# photographic wallpapers, flat vector art, a solid colour) and, for some,
# program windows; the whole screen is captured with `import` or `xwd`.
#
#   bench/capture-screens.sh <output folder> <wallpaper>...
#
# Writes <output>/<name>.png and <output>/captures.tsv: file, width x height,
# wallpaper kind, content. Needs xvfb, openbox, tint2, hsetroot, xterm,
# x11-apps, x11-utils, xdotool, imagemagick (make-corpus.sh installs them).
set -euo pipefail

out=$1
shift
wallpapers=("$@")
mkdir -p "$out"
: >"$out/captures.tsv"

# width height content: desktop (panel only), windows (small programs),
# terminal (text windows), full (one maximised program).
screens=(
  "1024 768 windows" "1280 720 desktop" "1280 800 terminal" "1280 1024 full" "1366 768 desktop"
  "1366 768 windows" "1440 900 terminal" "1536 864 desktop" "1600 900 windows" "1680 1050 desktop"
  "1680 1050 full" "1920 1080 desktop" "1920 1080 windows" "1920 1080 terminal" "1920 1200 desktop"
  "1920 1200 full" "2560 1080 windows" "2560 1440 desktop" "2560 1440 terminal" "2560 1600 windows"
  "2880 1800 desktop" "2880 1800 full" "3840 2160 desktop" "3840 2160 windows" "3000 2000 terminal"
  "1080 2400 full" "1170 2532 terminal" "750 1334 full" "1536 2048 windows" "1440 3200 desktop"
  "800 600 windows" "1920 1080 full" "2560 1440 windows" "1366 768 terminal" "3840 2160 full"
)

free_display() {
  for n in $(seq 140 199); do
    [ -e "/tmp/.X$n-lock" ] || {
      echo ":$n"
      return
    }
  done
  return 1
}

index=0
for screen in "${screens[@]}"; do
  read -r width height content <<<"$screen"
  # Every fifth screen a plain gradient of the window manager's own drawing,
  # every seventh a solid colour, the rest the given wallpapers in turn.
  kind=file
  if ((index % 5 == 0)); then
    kind=gradient
  elif ((index % 7 == 3)); then
    kind=solid
  fi
  wallpaper=${wallpapers[index % ${#wallpapers[@]}]}
  name=$(printf 'screen%02d_%dx%d_%s_%s' "$index" "$width" "$height" "$kind" "$content")
  display=$(free_display)
  home=$(mktemp -d)
  Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X${display#:}-lock" ] && break
    sleep 0.1
  done
  pids=()
  run() {
    DISPLAY=$display HOME=$home "$@" >/dev/null 2>&1 &
    pids+=($!)
  }
  case $kind in
    gradient)
      angles=(0 90 45 135 180)
      colours=("#1d3557 #457b9d" "#355c7d #c06c84" "#0f2027 #2c5364" "#ff9966 #ff5e62" "#283c86 #45a247")
      read -r from to <<<"${colours[index % 5]}"
      DISPLAY=$display hsetroot -add "$from" -add "$to" -gradient "${angles[index % 5]}" >/dev/null 2>&1 || true
      ;;
    solid) DISPLAY=$display hsetroot -solid "#3a6ea5" >/dev/null 2>&1 || true ;;
    file) DISPLAY=$display hsetroot -fill "$wallpaper" >/dev/null 2>&1 || true ;;
  esac
  run openbox
  sleep 0.5
  run tint2
  # Fonts grow with the screen, as a scaled desktop's do.
  font=$((width * height > 5000000 ? 20 : width < height ? 18 : 11))
  case $content in
    windows)
      run xclock -geometry 220x220+60+60 -update 1
      run xcalc -geometry +320+80
      run xlogo -geometry 200x200+600+120
      run xterm -fa Monospace -fs "$font" -geometry 70x18+200+380 -e sh -c 'ls -l /usr/bin | head -40; sleep 60'
      ;;
    terminal)
      run xterm -fa Monospace -fs "$font" -geometry 100x34+40+40 -e sh -c 'dmesg 2>/dev/null | tail -40 || ps aux; ls -la /etc | head -60; sleep 60'
      run xman -geometry 500x600+$((width / 2))+$((height / 8))
      ;;
    full)
      run xterm -maximized -fa Monospace -fs "$font" -e sh -c 'man -P cat ls 2>/dev/null || ls -la /usr/share/doc | head -200; sleep 60'
      ;;
    desktop) ;;
  esac
  DISPLAY=$display timeout 8 xdotool search --sync --onlyvisible --class . >/dev/null 2>&1 || true
  sleep 2
  if ((index % 3 == 2)); then
    DISPLAY=$display xwd -root -silent | convert xwd:- "$out/$name.png"
  else
    DISPLAY=$display import -window root "$out/$name.png"
  fi
  printf '%s.png\t%dx%d\t%s\t%s\n' "$name" "$width" "$height" "$kind" "$content" >>"$out/captures.tsv"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
  index=$((index + 1))
done
echo "$index screens captured into $out"
