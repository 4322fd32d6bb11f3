#!/usr/bin/env bash
# Takes the screenshots in docs/ at the designed window size 954 x 509: the program runs on a
# virtual X server (Xvfb) with the demo project, driven by tools/screenshots/main.cpp. Not part
# of ./test. Usage: tools/screenshots.sh [OUTDIR] (default docs).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
mkdir -p "$out"
tools/install-deps.sh --screenshots
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache > /dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVI_TESTS=OFF -DQUELVI_BENCH=OFF
cmake --build build/release --parallel "$(nproc)" --target quelvi_shots
# A fixed resolution, so that fonts come out at the size a stock desktop shows them.
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -dpi 96" \
  build/release/tools/screenshots/quelvi_shots examples/demo.zorp "$out"
