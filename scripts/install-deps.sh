#!/usr/bin/env bash
# Installs the Debian packages that building and running VorelPDF need; with --test also the
# tools the tests and benchmarks use (test libraries, the independent checkers, the servers they
# start). Idempotent: packages already present are left alone. Runs as root or through sudo.
# With --check it installs nothing and fails, naming them, when any of the packages is missing.
#   scripts/install-deps.sh [--test] [--check]
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # user-interface toolkit
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  # the toolkit's own texts (message-box buttons ...) in the interface languages
  qt6-translations-l10n
  # GIF writing for the page-image export (the toolkit reads GIF only)
  libgif-dev
  libgl-dev libxkbcommon-dev
  # PDF engine and its link dependencies
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjpeg-dev libopenjp2-7-dev
  libjbig2dec0-dev libgumbo-dev libmujs-dev zlib1g-dev libfontconfig-dev
  # structure helpers, network, data formats
  libqpdf-dev libcurl4-openssl-dev libjsoncpp-dev libpugixml-dev libssl-dev
  # the desktop's secret store for the account's tokens
  libsecret-1-dev
  # the digest that tells a file only touched from one that changed (its header only)
  libxxhash-dev
  # desktop integration and fonts
  xdg-utils fontconfig fonts-dejavu-core fonts-droid-fallback
  # faces of the families TeX and office documents embed as subsets, for letters typed that a
  # subset lacks: Computer Modern (its Unicode cut and Latin Modern) and Liberation
  fonts-cmu fonts-lmodern fonts-liberation2
  # the script face of typed signatures
  fonts-dancingscript
)

test_packages=(
  # compilers of the fuzz and sanitizer runs, the layout and static checks
  clang clang-format clang-tidy libclang-rt-14-dev
  # a faster linker for the test builds' many programs
  lld
  # tests, benchmarks and the independent checkers they call
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  qpdf poppler-utils mupdf-tools time file xxhash
  # the JPEG 2000 encoder of the bench inputs (bench/inputs/heavy-kinds.py)
  libopenjp2-tools
  # the spelling pass over the English texts
  hunspell hunspell-en-us
  # instruction counts of the start benchmark (bench/startup/first-page-instructions.sh)
  valgrind
  # certificates the HTTPS test servers make at test start
  openssl
  # a private secret store the tests start
  gnome-keyring dbus
  # a private print scheduler with a queue that writes PDF files (the printing tests start their own)
  cups-daemon cups-client cups-filters
  # fonts a desktop commonly has beside the program's own: LyX's TeX math faces (a TrueType
  # "cmr10" with its own encoding) and the URW faces of the 35 PostScript fonts, so that the suite
  # proves it stands them (tests see only the faces tests/common/fonts.conf lists)
  fonts-lyx fonts-urw-base35
)

# Optional, not installed by default: the programs that made the committed real-world fixtures
# (tests/fixtures/real/own-sources, licence-prose), needed only to make them again. The tests read the committed
# files and do not need these.
fixture_producers=(
  texlive-latex-extra texlive-luatex texlive-xetex lmodern ghostscript
  wkhtmltopdf chromium weasyprint abiword
  fop htmldoc php-tcpdf php-cli context pandoc groff enscript python3-matplotlib python3-pyqt5
  libreoffice-impress libreoffice-draw mandoc a2ps python3-reportlab
  texlive-latex-recommended asciidoc-dblatex dblatex scribus xvfb xauth inkscape python3-docx
  libreoffice-writer pango1.0-tools fonts-tlwg-loma-otf fonts-lohit-deva
  texlive-lang-chinese texlive-lang-japanese fonts-arphic-gbsn00lp fonts-ipaexfont-mincho fonts-ipaexfont-gothic
  texlive-lang-korean fonts-unfonts-core fonts-nanum
)

check_only=0
for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${test_packages[@]}") ;;
    --fixture-producers) packages+=("${fixture_producers[@]}") ;;
    --check) check_only=1 ;;
    *) echo "usage: $0 [--test] [--fixture-producers] [--check]" >&2; exit 2 ;;
  esac
done

# Every name is a real package, not one that another provides: the check below asks dpkg for the
# name itself, and a provided name never reads as installed, so apt would run on every start.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All the packages needed are installed."; exit 0; }
if [ "$check_only" = 1 ]; then
  echo "Not installed: ${missing[*]}" >&2
  exit 1
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
