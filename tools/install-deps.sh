#!/usr/bin/env bash
# Installs the Debian packages Quelvi needs to build and test, when any is missing.
# --screenshots: also the virtual X server that tools/screenshots.sh runs the program in.
# --package: also what ./package and tools/check-package.sh need to build and check the .deb.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-serialport-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libmosquitto-dev mosquitto openssl  # the MQTT port; its tests start a broker with a test certificate
          qt6-translations-l10n  # Qt's German dialog texts
          clang-14 libclang-rt-14-dev llvm-14)  # clang for the fuzz targets, llvm for symbols
for option in "$@"; do
  case "$option" in
    --screenshots) packages+=(xvfb xauth fonts-dejavu-core) ;;  # xvfb-run needs xauth; the pictures show DejaVu
    # dpkg-shlibdeps and file compute the dependencies; rsvg-convert renders the icon sizes (the
    # digits in the icon need a monospace font); the check validates the metadata, and the trigger
    # of desktop-file-utils builds the cache of which program opens which file type.
    --package) packages+=(dpkg-dev file librsvg2-bin fonts-dejavu-core help2man lintian appstream
                          desktop-file-utils shared-mime-info) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
