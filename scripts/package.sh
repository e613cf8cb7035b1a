#!/usr/bin/env bash
# Builds the Debian package from the release preset, checks it with lintian (no error allowed;
# the warnings are printed), and runs the installed-system check (tests/package/run_install.sh)
# on the package's own files. The package lands in build/release/package/.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
# Debian keeps the programs of its games in /usr/games.
cmake --preset release -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build build/release -j"$(nproc 2>/dev/null || echo 2)" \
    --target qfpy qfpy-hall qfpy-server qfpy-rules qfpy-assets qfpy_sounds qfpy_man_pages qfpy_changelog
rm -rf build/release/package
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/package/qfpy_*.deb)
echo "package: $deb ($(($(stat -c %s "$deb") / 1024)) KiB)"
dpkg-deb --field "$deb" Depends

# lintian exits non-zero on an error; the warnings and notes are shown.
lintian --no-tag-display-limit --info "$deb" | tee build/release/package/lintian.txt
if grep -q '^E:' build/release/package/lintian.txt; then
    echo "lintian reports errors" >&2
    exit 1
fi

bash tests/package/run_install.sh build/release/package/check --deb "$deb"
echo "package checked in $((SECONDS - start)) s"
