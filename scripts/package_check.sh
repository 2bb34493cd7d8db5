#!/usr/bin/env bash
# CI: builds the Debian package from the build folder, unpacks it into a temporary root (no
# system install) and checks it: the desktop entry, the AppStream data, lintian, and the
# installed program itself run from that root with a temporary HOME.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "package check: $*" >&2; exit 1; }

cmake --build "$BUILD" -j"$(nproc)" --target sroko sroko-cli sroko-createdb sroko_icons sroko_changelog sroko_man_pages
(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >/dev/null)
VERSION="$(sed -n 's/^project(Sroko VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
DEB="$WORK/out/sroko_${VERSION}_amd64.deb"
[ -f "$DEB" ] || fail "no package $DEB"
echo "package: $(basename "$DEB")"
dpkg-deb -f "$DEB" Depends

PKG="$WORK/root"
dpkg-deb -x "$DEB" "$PKG"
desktop-file-validate "$PKG/usr/share/applications/ru.sroko.Sroko.desktop"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$PKG/usr/share/metainfo/ru.sroko.Sroko.metainfo.xml"
fi
for size in 16 24 32 48 64 128 256; do
  [ -s "$PKG/usr/share/icons/hicolor/${size}x${size}/apps/ru.sroko.Sroko.png" ] || fail "no ${size}px icon"
done
lintian --fail-on error "$DEB"

# The installed program as a new user starts it: no XDG variables but a runtime folder.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR" "$WORK/run"
chmod 700 "$WORK/run"
run_env=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$HOME_DIR" XDG_RUNTIME_DIR="$WORK/run"
         QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)
DATA="$HOME_DIR/.local/share/sroko"
"${run_env[@]}" "$PKG/usr/bin/sroko" &
PIDS+=($!)
first=$!
for _ in $(seq 1 60); do
  [ -f "$DATA/Makets/Buh_Account_list.fr3" ] && break
  sleep 0.5
done
[ -f "$DATA/Makets/Buh_Account_list.fr3" ] || fail "the templates were not copied to $DATA/Makets"
sleep 1
kill -0 "$first" 2>/dev/null || fail "the program ended instead of asking for a database"
[ ! -e "$DATA/Base/Sroko.fdb" ] || fail "a database was made before the user chose"
kill -KILL "$first"; wait "$first" 2>/dev/null || true
echo "first start: templates copied, the first-start window waits for an answer"

"${run_env[@]}" "$PKG/usr/bin/sroko-createdb" "$DATA/Base/Sroko.fdb" --demo
"${run_env[@]}" "$PKG/usr/bin/sroko-cli" generate --db "$DATA/Base/Sroko.fdb"
"${run_env[@]}" "$PKG/usr/bin/sroko" &
PIDS+=($!)
main=$!
sleep 6
kill -0 "$main" 2>/dev/null || fail "the program did not stay open on its database"
ls "$WORK/run/sroko" | grep -q . || fail "no engine lock files in $WORK/run/sroko"
# The reminder reads the program's own database while the program has it open.
"${run_env[@]}" "$PKG/usr/bin/sroko-cli" due >/dev/null
kill -TERM "$main"
code=0; wait "$main" || code=$?
[ "$code" = 0 ] || fail "the program ended with code $code on SIGTERM"
[ -f "$HOME_DIR/.config/sroko/Sroko.ini" ] || fail "no settings file in ~/.config/sroko"
leftovers="$(find "$PKG" -newer "$DEB" -type f | head -5)"
[ -z "$leftovers" ] || fail "the program wrote into its installed folders: $leftovers"
echo "installed program: settings, database and templates in the XDG folders"
