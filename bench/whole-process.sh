# Sourced by the bench scripts that time whole processes (needs $work, from scratch-home.sh, and
# $runs for `pair`).
#
#   measure NAME command...   appends "elapsed-s cpu-s peak-kB" of one run to $work/NAME
#   pair OURS THEIRS 'ours command' 'theirs command'
#                             one unmeasured run of each (file cache, icon cache), then $runs
#                             interleaved pairs (ours, theirs, theirs, ours ...)
#   median NAME column        the median of that column (1 elapsed s, 2 cpu s, 3 peak kB)

measure() {
  local name=$1; shift
  local t0 t1
  # Dirty pages an earlier run left unwritten (the reference tool does not sync its output) are
  # written now, not charged to whichever run comes next.
  sync
  t0=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time.$$" "$@" >/dev/null 2>"$work/err.$$" ||
    { echo "failed: $*" >&2; tail -5 "$work/err.$$" >&2; exit 1; }
  t1=$(date +%s%N)
  awk -v ns=$((t1 - t0)) '{ printf "%.4f %.3f %s\n", ns / 1e9, $1 + $2, $3 }' "$work/time.$$" >>"$work/$name"
}

pair() {
  measure warmup ${3}; measure warmup ${4}
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then measure "$1" ${3}; measure "$2" ${4}; else measure "$2" ${4}; measure "$1" ${3}; fi
  done
}

median() {
  cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
