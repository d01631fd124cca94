#!/usr/bin/env bash
# Installs what building and running need, builds the program, and starts the editor (on the PDF
# files given, if any). The test tools are installed by scripts/test.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
VOREL_BUILD_TARGETS=${VOREL_BUILD_TARGETS:-vorelpdf vorel_skins} "$top/scripts/build.sh"
exec "${VOREL_BUILD_DIR:-$top/build}/bin/vorelpdf" "$@"
