#!/usr/bin/env bash
# Checks the Debian package that ./package made (or the one given): its files and dependencies,
# the metadata validators and lintian, then installs it, runs the installed programs, checks that
# project files are associated with Quelvi, and removes it again. Needs root (or sudo): it
# installs into the system and leaves no quelvi package installed behind.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
if [ $# -eq 1 ]; then debs=("$1"); else debs=(build/package/quelvi_*.deb); fi
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-package: name one .deb (found: ${debs[*]:-none})" >&2; exit 2; }
deb=$(realpath "${debs[0]}")
tools/install-deps.sh --package
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
fail() { echo "check-package: $*" >&2; exit 1; }
timer=$SECONDS
lap() { echo "check-package: $1 ($((SECONDS - timer)) s)"; timer=$SECONDS; }

version=$(dpkg-deb -f "$deb" Version)
project_version=$(sed -n 's/^project(Quelvi VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] || fail "package version $version, project version $project_version"
[ "$(dpkg-deb -f "$deb" Package)" = quelvi ] || fail "package name $(dpkg-deb -f "$deb" Package)"

# The files: each one expected is there, and nothing lies outside what Quelvi installs.
files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print substr($6, 2) }' | sort)
expected=(/usr/bin/quelvi /usr/bin/quelvi-devsim
          /usr/share/man/man1/quelvi.1.gz /usr/share/man/man1/quelvi-devsim.1.gz
          /usr/share/applications/quelvi.desktop
          /usr/share/mime/packages/quelvi.xml
          /usr/share/metainfo/de.quelvi.Quelvi.metainfo.xml
          /usr/share/icons/hicolor/scalable/apps/quelvi.svg
          /usr/share/doc/quelvi/copyright /usr/share/doc/quelvi/changelog.gz
          /usr/share/quelvi/examples/demo.zorp)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${s}x$s/apps/quelvi.png"); done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<< "$files" || fail "missing from the package: $f"
done
stray=$(grep -vxE '/usr/bin/quelvi(-devsim)?|/usr/share/(man/man1/quelvi(-devsim)?\.1\.gz|applications/quelvi\.desktop|mime/packages/quelvi\.xml|metainfo/de\.quelvi\.Quelvi\.metainfo\.xml|icons/hicolor/[^/]+/apps/quelvi\.(png|svg)|doc/quelvi/[^/]+|quelvi/examples/[^/]+)' <<< "$files" || true)
[ -z "$stray" ] || fail "not Quelvi's to install: $stray"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6serialport6; do
  grep -qE "(^|, )$lib( |,|$)" <<< "$depends" || fail "Depends lacks $lib: $depends"
done
echo "check-package: $(wc -l <<< "$files") files; Depends: $depends"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for s in "${sizes[@]}"; do
  file "$unpacked/usr/share/icons/hicolor/${s}x$s/apps/quelvi.png" | grep -q "PNG image data, $s x $s," \
    || fail "the ${s}x$s icon is not a $s x $s PNG"
done
# Every picture an example project shows travels with it.
for project in "$unpacked"/usr/share/quelvi/examples/*.zorp; do
  while read -r picture; do
    [ -f "$unpacked/usr/share/quelvi/examples/$picture" ] || fail "$(basename "$project") shows $picture, which is not packed"
  done < <(grep -oiE '"[^"]+\.(png|bmp|jpe?g)"' "$project" | tr -d '"')
done
desktop-file-validate "$unpacked/usr/share/applications/quelvi.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/de.quelvi.Quelvi.metainfo.xml"
lap "contents and metadata"

# Errors fail the check; warnings and information are printed for the reader.
lintian --fail-on error --display-info "$deb"
lap "lintian"

# Installed as a user installs it; an installed quelvi of another build goes first.
if dpkg-query -W -f='${Status}' quelvi 2>/dev/null | grep -q "install ok installed"; then
  $SUDO apt-get purge -y -qq quelvi
fi
trap 'rm -rf "$unpacked"; $SUDO apt-get purge -y -qq quelvi > /dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$deb"
[ "$(command -v quelvi)" = /usr/bin/quelvi ] || fail "quelvi is not /usr/bin/quelvi after installing"
out=$(cd / && QT_QPA_PLATFORM=offscreen quelvi --version)
[ "$out" = "Quelvi $version" ] || fail "installed quelvi --version printed '$out', not 'Quelvi $version'"
out=$(cd / && quelvi-devsim --help)
grep -q -- "--udp" <<< "$out" || fail "installed quelvi-devsim --help printed no help: $out"
# The file type is known by its extension, and Quelvi is the program that opens it.
grep -qxF "50:application/x-quelvi-project:*.zorp" /usr/share/mime/globs2 \
  || fail "*.zorp is not in the MIME database"
grep -qE '^application/x-quelvi-project=(.*;)?quelvi\.desktop;' /usr/share/applications/mimeinfo.cache \
  || fail "no program is registered for application/x-quelvi-project"
lap "installed: quelvi --version, quelvi-devsim --help, file association"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq quelvi
[ ! -e /usr/bin/quelvi ] && [ ! -e /usr/bin/quelvi-devsim ] || fail "the programs stay after removing"
! grep -q "application/x-quelvi-project" /usr/share/mime/globs2 || fail "*.zorp stays registered after removing"
lap "removed"
echo "check-package: $(basename "$deb") passed"
