#!/usr/bin/env bash
# Builds in Release (build-release/) and runs every benchmark, printing each step's time, the
# baseline of its program (the first step named PlainRead...) and the ratio between them.
# Extra arguments go to every benchmark program, e.g. --benchmark_filter=Search.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ ! -f build-release/build.ninja ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build-release -j"$(nproc)"
mapfile -t programs < <(find build-release -type f -executable -name '*_bench' | sort)
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  "$program" --benchmark_format=console --benchmark_color=false "$@" 2>/dev/null |
    awk '
      function ms(value, unit) {
        if (unit == "ns") return value / 1e6
        if (unit == "us") return value / 1e3
        if (unit == "s") return value * 1e3
        return value
      }
      $2 ~ /^[0-9.]+$/ && ($3 == "ns" || $3 == "us" || $3 == "ms" || $3 == "s") {
        t = ms($2, $3)
        if (base == "" && $1 ~ /^PlainRead/) { base = t; baseName = $1 }
        if (base != "" && base > 0)
          printf "%-44s %10.3f ms   baseline %-28s %10.3f ms   ratio %6.2f\n", $1, t, baseName, base, t / base
        else
          printf "%-44s %10.3f ms\n", $1, t
      }'
done
