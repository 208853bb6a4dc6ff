#!/usr/bin/env bash
# Lays the Windows build's PE files out as an installation puts them, in
# build-win32/dist, and zips that into build-win32/ovx-win32.zip:
#   Program Files/Orvane OVX Deskforge/Mon    the monitor folder, with OVX.MON
#   Program Files/Orvane OVX Deskforge/PVUE   the navigator and its resources
#   WINDOWS                                   the background picture
#   WINDOWS/SYSTEM                            the DLLs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
scripts/build.sh win32 >/dev/null
build=build-win32
dist=$build/dist
install="$dist/Program Files/Orvane OVX Deskforge"
rm -rf "$dist" "$build/ovx-win32.zip"
mkdir -p "$install/Mon" "$install/PVUE" "$dist/WINDOWS/SYSTEM"
cp data/OVX.MON "$install/Mon/"
cp data/ovxbkgnd.bmp "$dist/WINDOWS/"

folder_of() {
  local name
  name=$(tr '[:lower:]' '[:upper:]' <<<"$1")
  case "$name" in
    OVXPVUE.EXE | M_PVUE.DLL) echo "$install/PVUE" ;;
    *.EXE) echo "$install" ;;
    *) echo "$dist/WINDOWS/SYSTEM" ;;
  esac
}
# Every PE file the build made (modules.txt), so later modules are packaged without a change here.
while IFS=$'\t' read -r file _kind _def; do
  cp "$build/modules/$file" "$(folder_of "$file")/"
done <"$build/modules.txt"

(cd "$dist" && python3 -m zipfile -c ../ovx-win32.zip "Program Files" WINDOWS)
echo "package: $build/ovx-win32.zip"
(cd "$dist" && find . -type f | sort | sed 's|^\./|  |')
