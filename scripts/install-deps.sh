#!/usr/bin/env bash
# Installs every Debian package that building, testing and running VorelPDF needs.
# Idempotent: packages already present are left alone. Runs as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache clang clang-format clang-tidy libclang-rt-14-dev
  # user-interface toolkit
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-image-formats-plugins
  # GIF writing for the page-image export (the toolkit reads GIF only)
  libgif-dev
  libgl-dev libxkbcommon-dev
  # PDF engine and its link dependencies
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjpeg-dev libopenjp2-7-dev
  libjbig2dec0-dev libgumbo-dev libmujs-dev zlib1g-dev libfontconfig-dev
  # structure helpers, network, data formats
  libqpdf-dev libcurl4-openssl-dev libjsoncpp-dev libpugixml-dev libcpp-httplib-dev libssl-dev
  # tests, benchmarks and the independent checkers they call
  libgtest-dev libgmock-dev libbenchmark-dev
  qpdf poppler-utils mupdf-tools time file
  # instruction counts of the start benchmark (bench/startup/first-page-instructions.sh)
  valgrind
  # certificates the HTTPS test servers make at test start
  openssl
  # the desktop's secret store for the account's tokens, and a private one the tests start
  libsecret-1-dev gnome-keyring dbus
  # a private print scheduler with a queue that writes PDF files (the printing tests start their own)
  cups-daemon cups-client cups-filters
  # desktop integration and fonts
  xdg-utils fontconfig fonts-dejavu-core fonts-droid-fallback
  # the script face of typed signatures
  fonts-dancingscript
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All build dependencies are installed."; exit 0; }

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
