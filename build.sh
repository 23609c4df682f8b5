#!/usr/bin/env bash
# Builds Vornikel and either starts it or runs every test. Installs what is missing with apt-get.
#   ./build.sh run    build, then start the window in a folder of sample sources
#   ./build.sh test   build, then run all tests (also under AddressSanitizer and UBSan, and the fuzzers)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "gebruik: $0 run|test" >&2; exit 2 ;;
esac

BUILD_PACKAGES=(cmake make g++ qt6-base-dev libgtest-dev libbenchmark-dev nlohmann-json3-dev fonts-liberation xdg-utils help2man librsvg2-bin
                qt6-translations-l10n libc-l10n)
# What the tests need besides the build, among them the readers that check our documents: poppler-utils
# (PDF) and LibreOffice Writer without its window (RTF), tmux (the terminal), pdflatex and lualatex with
# the fonts their documents name (LaTeX), so that no test skips for want of one.
TEST_PACKAGES=(clang libclang-rt-14-dev xvfb xauth desktop-file-utils appstream groff-base man-db bash-completion
               dpkg-dev lintian shared-mime-info libglib2.0-bin poppler-utils libreoffice-writer-nogui
               tmux texlive-latex-base texlive-latex-recommended texlive-fonts-recommended texlive-luatex
               fonts-dejavu-core)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

if [ "$mode" = run ]; then
  install_missing "${BUILD_PACKAGES[@]}"
  build build -DVORNIKEL_TESTS=OFF
  # A copy of the samples, so the documents made from them stay out of the source tree.
  rm -rf build/samples
  cp -r samples build/samples
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    cd build/samples
    exec ../vornikel
  fi
  echo "No display found: converting the sample sources with vornikel-cli instead of starting the window."
  build/vornikel-cli --html build/samples
  build/vornikel-cli --rtf build/samples
  echo "Documents written beside the samples in $(pwd)/build/samples:"
  ls build/samples/*.htm build/samples/*.rtf
  exit 0
fi

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
build build
(cd build && ctest --output-on-failure -j "$jobs")

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
build build/sanitize -DVORNIKEL_SANITIZE=address,undefined -DVORNIKEL_BENCH=OFF
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")

# The fuzz targets, for a bounded time each, seeded from the tests' inputs.
fuzz/run.sh build/fuzz "${FUZZ_SECONDS:-60}"
