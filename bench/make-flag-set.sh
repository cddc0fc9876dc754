#!/usr/bin/env bash
# Builds the labelled set for the blur and screenshot flags in <output>/flags
# (see makeFlags in make_corpus.cpp): photographic wallpapers and fixture
# photos, sharp and soft, with blurred copies; real photos that are blurred;
# screenshots from a Debian manual and real desktop screenshots taken here
# (capture-screens.sh), some re-saved, inverted or named by a tool; the real
# photos again as the web, messengers and editors pass them on (no metadata,
# framed, marked, toned, straightened, turned, cropped, bursts with capture
# times only); flat artwork and graphics that are no screenshots. Installs the
# packages when missing.
#
#   bench/make-flag-set.sh [output folder] [zandel_make_corpus binary] [fixture folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus-script.sh
source "$here/corpus-script.sh"

packages=(plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers lomiri-wallpapers-20.04 gnome-backgrounds
  debian-edu-doc-en desktop-base libvips-tools xvfb x11-utils x11-apps x11-xserver-utils xdotool imagemagick hsetroot
  openbox tint2 xterm)
install_packages "${packages[@]}"

bg=/usr/share/backgrounds
wp=/usr/share/wallpapers
mate=$bg/mate
# Photographs with detail in focus.
sharp=(
  "$mate/nature/Garden.jpg" "$mate/nature/GreenMeadow.jpg" "$mate/nature/LadyBird.jpg" "$mate/nature/RainDrops.jpg"
  "$mate/nature/YellowFlower.jpg" "$mate/nature/Blinds.jpg" "$mate/nature/Dune.jpg" "$mate/nature/Aqua.jpg"
  "$bg/Kleiber_by_Lukas_Baubkus.jpg" "$wp/BytheWater/contents/images/2560x1600.jpg"
  "$wp/ColorfulCups/contents/images/2560x1600.jpg" "$wp/EveningGlow/contents/images/2560x1600.jpg"
  "$wp/Grey/contents/images/2560x1600.jpg" "$wp/Kite/contents/images/2560x1600.jpg"
  "$wp/OneStandsOut/contents/images/2560x1600.jpg" "$wp/Path/contents/images/2560x1600.jpg" "$mate/abstract/Elephants.jpg"
)
for f in bar55 cold_water donna grand_canyon_2 jesper pool skagen snow sunset wayne; do
  sharp+=("$fixtures/jpeg/kphotoalbum/demo/$f.jpg")
done
sharp+=("$fixtures/jpeg/opencv-doc/data/leuvenA.jpg" "$fixtures/jpeg/opencv-doc/data/board.jpg"
  "$fixtures/png/python3-skimage/astronaut.png" "$fixtures/png/python3-skimage/chelsea.png"
  "$fixtures/heic/src-exiv2/IMG_3578.heic" "$fixtures/jpeg/src-exiv2/DSC_3079.jpg")
# Soft photographs, in focus: fog, dusk, night, shallow depth of field.
soft=(
  "$wp/ColdRipple/contents/images/2560x1600.jpg" "$wp/DarkestHour/contents/images/2560x1600.jpg"
  "$wp/summer_1am/contents/images/2560x1600.jpg" "$mate/nature/Storm.jpg" "$mate/nature/Wood.jpg"
  "$mate/desktop/Ubuntu-Mate-Warm-no-logo.png" "$bg/Infinite-Sea_by_Aury88.jpg" "$mate/nature/TwoWings.jpg"
  "$wp/FallenLeaf/contents/images/2560x1600.jpg" "$wp/Autumn/contents/images/2560x1600.jpg"
)
# Flat digital paintings, vector wallpapers and soft renderings.
art=(
  "$bg/Painting-Colors_by__herobrine7gamer.jpg" "$bg/calla.png" "$bg/firstgeneration.jpg" "$bg/focal-ubuntukylin.png"
  "$bg/goldfish.png" "$bg/rhythm.jpg" "$bg/string.jpg" "$bg/the-mouse.jpg" "$bg/2004default.jpg"
  "$bg/Fossa_by_Jasper_Roks.jpg" "$bg/fluent-color.png" "$mate/abstract/Arc-Colors-Transparent-Wallpaper.png"
  "$mate/abstract/Flow.png" "$mate/abstract/Gulp.png" "$mate/abstract/Silk.png" "$mate/abstract/Waves.png"
  "$mate/desktop/Float-into-MATE.png" "$mate/desktop/GreenTraditional.jpg" "$mate/desktop/Stripes.png"
)
for name in adwaita grid licorice pixels symbolic truchet; do art+=("$bg/gnome/$name-l.webp"); done
for name in Altai Canopee Cascade Cluster Elarun Flow FlyingKonqui Honeywave IceCold Kay Kokkini MilkyWay Opal \
  PastelHills Patak SafeLanding Shell Volna; do
  art+=("$(find "$wp/$name/contents/images" -type f | sort | tail -1)")
done
# Debian's vector wallpapers, rendered once at their 1920 x 1080 (else largest) size.
render=$(mktemp -d)
trap 'rm -rf "$render"' EXIT
for theme in /usr/share/desktop-base/*-theme; do
  name=$(basename "$theme")
  svg=$theme/wallpaper/contents/images/1920x1080.svg
  [ -f "$svg" ] || svg=$(find "$theme/wallpaper/contents/images" -name '*.svg' 2>/dev/null | sort | tail -1)
  [ -n "$svg" ] && [ -f "$svg" ] || continue
  vips copy "$svg" "$render/$name.png" 2>/dev/null && art+=("$render/$name.png")
done

manuals=/usr/share/doc/debian-edu-doc-en
# The manual's screenshots (one per distinct file); icons, logos and the
# network diagrams are graphics.
shots=()
graphics=()
while IFS= read -r file; do
  case $(basename "$file") in
    alert.png | i.png | idea.png | sad.png | smile.png) ;;
    installer-logo.png | Debian_Edu_Network*) graphics+=("$file") ;;
    *) shots+=("$file") ;;
  esac
done < <(for f in "$manuals"/debian-edu-*-manual-images/*.png; do printf '%s %s\n' "$(sha256sum "$f" | cut -c1-64)" "$f"; done |
  sort -u -k1,1 | cut -d' ' -f2- | sort)

# Real desktop screenshots over gradients, soft, photographic and flat wallpapers.
wallpapers=("$bg/Fossa_by_Jasper_Roks.jpg" "$mate/nature/Garden.jpg" "$render/emerald-theme.png"
  "$wp/DarkestHour/contents/images/2560x1600.jpg" "$mate/abstract/Silk.png" "$wp/BytheWater/contents/images/2560x1600.jpg"
  "$bg/fluent-color.png" "$render/homeworld-theme.png" "$wp/summer_1am/contents/images/2560x1600.jpg"
  "$mate/abstract/Waves.png" "$(find "$wp/Altai/contents/images" -type f | sort | tail -1)")
captures=$render/captures
bash "$here/capture-screens.sh" "$captures" "${wallpapers[@]}"
for f in "$captures"/*.png; do shots+=("$f"); done

args=()
for f in "${sharp[@]}"; do [ -f "$f" ] && args+=("sharp:$f"); done
for f in "${soft[@]}"; do [ -f "$f" ] && args+=("soft:$f"); done
for f in "${art[@]}"; do [ -f "$f" ] && args+=("art:$f"); done
for f in "${shots[@]}"; do args+=("shot:$f"); done
for f in "${graphics[@]}"; do args+=("graphic:$f"); done
for f in opencv-doc/data/text_defocus opencv-doc/data/text_motion opencv-doc/data/licenseplate_motion \
  gimp-help-en/filters/examples/blur-taj-{circular,gauss,lens,linear,tblur,variable}; do
  [ -f "$fixtures/jpeg/$f.jpg" ] && args+=("real_blurred:$fixtures/jpeg/$f.jpg")
done
for f in gimp-help-en/filters/examples/{alien-map-taj,color-taj-channelmixer,color-taj-color-temperature} \
  gimp-help-en/filters/examples/{color-taj-decompose,color-taj-exchange,color-taj-rotation,color-taj-sample-colorize} \
  opencv-doc/data/leuvenB opencv-doc/data/ela_original kphotoalbum/demo/{donna_2,jesper_2,skagen_2,spiff}; do
  [ -f "$fixtures/jpeg/$f.jpg" ] && args+=("real_sharp:$fixtures/jpeg/$f.jpg")
done
echo "Building the flags set from ${#args[@]} files into $out/flags"
ZANDEL_CORPUS_FLAGS=1 "$tool" "$out" - "${args[@]}"
echo "$(wc -l <"$out/flags/labels.tsv") files labelled"
