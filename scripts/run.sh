#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (on the PDF files given, if any).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${VOREL_BUILD_DIR:-$top/build}/bin/vorelpdf" "$@"
