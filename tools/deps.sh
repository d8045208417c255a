#!/usr/bin/env bash
# Installs the dependencies from Debian's packages, when any is missing. Needs
# root (apt-get).
#   tools/deps.sh          what building and testing everything needs
#   tools/deps.sh --build  only what building and running the program needs
set -euo pipefail
here="$(dirname "$0")"
# The program: compiler, build tools and the libraries it links (the test
# framework too, since the default preset configures the tests; cpp-httplib
# for `watch --serve`).
"$here/apt-install.sh" cmake g++ ninja-build libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev \
  libcpp-httplib-dev pkg-config
# `import-osm`: libosmium (header-only) with the libraries it reads map files
# through, and GeographicLib; without them the command is left out.
"$here/apt-install.sh" libosmium2-dev libprotozero-dev libgeographiclib-dev zlib1g-dev libbz2-dev libexpat1-dev
# `import-gtfs`: libzip for the feed's archive, libcsv for its CSV files.
"$here/apt-install.sh" libzip-dev libcsv-dev
[[ "${1:-}" == "--build" ]] && exit 0
# clang, its sanitizer runtimes and llvm (the symbolizer) serve the sanitized
# test run and the fuzzers, clang-format the format check; rsvg-convert and
# xmllint the render test of `plot`; Google Benchmark the micro-benchmarks.
"$here/apt-install.sh" libbenchmark-dev python3 clang clang-format libclang-rt-14-dev llvm librsvg2-bin libxml2-utils
# The SARIF log of `check` is validated against its schema.
"$here/apt-install.sh" python3-jsonschema
# The viewer page's browser tests: headless Chromium driven through WebDriver.
"$here/apt-install.sh" chromium chromium-driver python3-selenium
# The language server's client test: headless Neovim.
"$here/apt-install.sh" neovim
