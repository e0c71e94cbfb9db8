#!/usr/bin/env bash
# Runs two builds of nlp_recognition_bench in turn (A B A B) on the same titles and prints each
# one's recognitions per second and their ratio, and the new build's recognizer-construction time.
#   compare_recognition.sh <reference bench> <new bench> [titles file] [rounds, default 3]
set -euo pipefail
ref=$1 new=$2 titles=${3:-} rounds=${4:-3}
args=(--benchmark_format=json --benchmark_min_time=2)
[ -n "$titles" ] && args+=("--titles=$titles")
rate() {  # items_per_second of BM_RecognizeTaskTitles
  "$1" "${args[@]}" --benchmark_filter=BM_RecognizeTaskTitles 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["items_per_second"])'
}
refs=() news=()
for ((i = 0; i < rounds; ++i)); do
  refs+=("$(rate "$ref")")
  news+=("$(rate "$new")")
  echo "round $((i + 1)): reference ${refs[-1]} /s, new ${news[-1]} /s"
done
python3 - "${refs[*]}" "${news[*]}" <<'PY'
import statistics, sys
ref = [float(x) for x in sys.argv[1].split()]
new = [float(x) for x in sys.argv[2].split()]
r, n = statistics.median(ref), statistics.median(new)
print(f"median: reference {r:.0f} titles/s, new {n:.0f} titles/s, ratio {n / r:.1f}x")
PY
"$new" --benchmark_filter=BM_BuildRecognizer --benchmark_min_time=1 2>/dev/null | grep BM_BuildRecognizer
