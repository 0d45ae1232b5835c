#!/usr/bin/env bash
# The checks a distribution makes of a release: the menu entry, the metainfo, the
# package that `make package` wrote into BUILD_DIR, and the format of the C++ sources.
# Usage: scripts/check_release.sh [BUILD_DIR]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

desktop-file-validate "$build"/data/*.desktop
appstreamcli validate --no-net "$build"/data/*.metainfo.xml

debs=("$build"/tamblet_*.deb)
[ -f "${debs[0]}" ] || { echo "check_release: no package in $build" >&2; exit 1; }
# Every tag lintian finds is printed, its notes (I:) too; an error fails the check.
lintian --fail-on error --display-info --allow-root "${debs[@]}"

clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')
echo "check_release: all checks passed"
