#!/usr/bin/env bash
# Puts Wine's own fonts (Debian's fonts-wine: Marlett for the title bar's buttons, Tahoma
# for tooltips and dialogs, the bitmap "MS Sans Serif") into a Wine prefix's
# C:\windows\Fonts: wine_fonts.sh PREFIX. This Wine looks for them beside its data folder
# (/usr/share/fonts), where Debian does not put them, so that without this the close box
# shows an "r" and tooltips are cut. Links, made once; a prefix without a Fonts folder
# yet is left alone.
set -euo pipefail
fonts=$1/drive_c/windows/Fonts
[ -d "$fonts" ] && [ -d /usr/share/wine/fonts ] || exit 0
for font in /usr/share/wine/fonts/*; do
  [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/"
done
