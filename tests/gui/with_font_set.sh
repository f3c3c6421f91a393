#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command that sees only some of the installed fonts: with_font_set.sh SET COMMAND...
# SET is dejavu (what the package pulls in), liberation or noto (each beside DejaVu, as on most
# desktops), dejavu-core (DejaVu without its condensed cut) or no-dejavu (Liberation and Noto). fontconfig reads a configuration of its own listing only those folders; the
# system's rules still apply, but no folder of the user's.
set -u
set_name=$1
shift
folders=(/usr/share/fonts/truetype/dejavu)
# Fonts of the folders that fontconfig leaves out, by file name.
rejected=
case "$set_name" in
    dejavu) ;;
    liberation) folders+=(/usr/share/fonts/truetype/liberation2) ;;
    noto) folders+=(/usr/share/fonts/truetype/noto) ;;
    # What fonts-dejavu-core alone installs, as a build from source may have it.
    dejavu-core) rejected='*Condensed*' ;;
    # No DejaVu at all: Liberation and Noto only.
    no-dejavu) folders=(/usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/noto) ;;
    *)
        echo "unknown font set $set_name" >&2
        exit 2
        ;;
esac
for folder in "${folders[@]}"; do
    if [ ! -d "$folder" ]; then
        echo "no $folder (scripts/deps installs it); skipped"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    for folder in "${folders[@]}"; do
        echo "  <dir>$folder</dir>"
    done
    if [ -n "$rejected" ]; then
        echo "  <selectfont><rejectfont><glob>$rejected</glob></rejectfont></selectfont>"
    fi
    echo "  <cachedir>$work/cache</cachedir>"
    echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
    echo '</fontconfig>'
} >"$work/fonts.conf"
# The rules of conf.d add the user's own font folders, found through these.
mkdir "$work/home"
export FONTCONFIG_FILE="$work/fonts.conf" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CONFIG_HOME="$work/home/.config"
"$@"
