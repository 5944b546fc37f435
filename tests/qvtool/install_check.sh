#!/usr/bin/env bash
# install_check.sh BUILD_DIR WORK: `cmake --install` puts the three programs,
# qvtool's man page, the dialogs' desktop entries and icons, and the licence
# with the third-party notices in place.
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
cmake --install "$build" --prefix "$work/usr" >/dev/null
for f in bin/qvBurn bin/qvProbe bin/qvtool share/man/man1/qvtool.1.gz \
         share/applications/qvburn.desktop share/applications/qvprobe.desktop \
         share/icons/hicolor/32x32/apps/qvburn.png share/icons/hicolor/32x32/apps/qvprobe.png \
         share/doc/qvtools/LICENSE share/doc/qvtools/THIRD-PARTY-NOTICES.txt; do
  [ -e "$work/usr/$f" ] || { echo "missing: $f"; exit 1; }
done
help=$("$work/usr/bin/qvtool" --help) || { echo "installed qvtool does not run"; exit 1; }
grep -q "eeprom template" <<<"$help" || { echo "installed qvtool does not run"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work"/usr/share/applications/*.desktop
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$work/usr/share/man/man1/qvtool.1.gz" 2>&1 >/dev/null | grep -v '^$' && exit 1
fi
echo "install ok"
