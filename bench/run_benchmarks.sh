#!/usr/bin/env bash
# Speed and memory of whole runs, compared with the eigen-solver alone.
#
#   bash bench/run_benchmarks.sh [build directory]     (default: build-bench in the clone)
#
# Builds a fresh benchmark build (phase timers compiled in, QUORVEL_TIMING; the program
# prints its phase times on standard error only in that build), writes the inputs in a
# temporary directory and runs, each under /usr/bin/time -v:
#   a       f7, four ligands without symmetry (complex field), NVEC 0, magnetic part on 8 states
#   a-load  the same with one busy-looping process running beside it (and beside the solver alone)
#   a-late  a with four busy-looping processes started 1 s after the run began, until it ends
#   b       f7, octahedron (real field)
#   b-late  b with four busy-looping processes started 1 s after the run began
#   c       f6, complex field as in a
#   d       f2, complex field as in a
#   a-nvec1 a with NVEC 1 (full eigenvector listing), after checking free disk
# For each it prints the wall time, the peak resident memory, the peak size of the memory
# files (the scratch files held in memory, which take RAM beside the resident memory), their
# sum as the run's memory, the phase times and the ratio of the whole run to one
# DSYEVD/ZHEEVD call of the same size and storage: through the program's wrapper, with its
# thread and wait settings ("bare"), and with the library's own defaults ("default": no wait
# policy, spin count or thread count set), each run right after the program. Cases a and b
# alternate REPEAT (default 3) runs of the program with the default call and report the best
# of each; the late-load cases report their ratio to the quiet case's best run. The scratch
# files are sampled in a second, untimed run of each case but a-load, the late cases and
# a-nvec1 (whose scratch files are those of a and b): memory files and unnamed files on disk
# with the disk blocks they took. It checks that no file besides OUTPUT and the table files
# is left.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
JOBS=${JOBS:-4}
# The cases to run (all by default), e.g. CASES="d b" for a quick look.
CASES=" ${CASES:-a a-load a-late b b-late c d a-nvec1} "
REPEAT=${REPEAT:-3}

rm -rf "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -DQUORVEL_BENCH=ON -DQUORVEL_TIMING=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target quorvel bench_bare_solver >/dev/null
QUORVEL=$BUILD/src/main/quorvel
BARE=$BUILD/bench/bench_bare_solver

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench-XXXXXX")
LOADPID=
cleanup() {
  if [[ -n $LOADPID ]]; then kill "$LOADPID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# Four ligands without symmetry: every crystal-field component enters, the field is complex.
low_symmetry_setup() {
  cat <<EOF
TITLE F$1 FOUR LIGANDS WITHOUT SYMMETRY
CONF $1
CELL 10.0 10.0 10.0 90.0 90.0 90.0
MULT 1
GD     0.000  0.000  0.000
O1     0.021  0.033  0.241
O2     0.232 -0.051  0.043
N3    -0.071  0.213 -0.062
CL4   -0.151 -0.122 -0.143
XREF 2 1 3
LGND 1 1 2 1 3
LGND 2 1 3 1 4
LGND 3 1 4 1 2
LGND 4 1 5 1 3
END
EOF
}

octahedron_setup() {
  cat <<EOF
TITLE F$1 OCTAHEDRON OF CHLORIDE IONS
CONF $1
CELL 10.0 10.0 10.0 90.0 90.0 90.0
MULT 1
GD     0.00  0.00  0.00
CL1    0.27  0.00  0.00
CL2   -0.27  0.00  0.00
CL3    0.00  0.27  0.00
CL4    0.00 -0.27  0.00
CL5    0.00  0.00  0.27
CL6    0.00  0.00 -0.27
XREF 6 1 2
LGND 1 1 2 1 4
LGND 2 1 3 1 4
LGND 3 1 4 1 2
LGND 4 1 5 1 2
LGND 5 1 6 1 2
LGND 6 1 7 1 2
END
EOF
}

# $1 NVEC, $2 MAGN. Gd3+-like free-ion parameters; the Zeeman limit of 1000 cm-1 takes the
# eight states of the ground multiplet of f7 into the magnetic part.
run_file() {
  cat <<EOF
NVEC $1
EORF 0
MAGN $2
GTEN 1
MOLS 1
SCSZ 6300.0 30.0 640.0 1500.0
ESIG 400.
EPIX 60.
EPIY 60.
VLEC 1000.0 500.0 1.0
TEMP 5.0 300.0 4
KVAL 1.0
LATT 0
EOF
}

binomial() {
  local n=$1 k=$2 r=1 i
  for ((i = 1; i <= k; i++)); do r=$((r * (n - k + i) / i)); done
  echo "$r"
}

# $1 busy-looping processes (default 1), started in one process group.
start_load() {
  local k n=${1:-1}
  setsid bash -c 'for ((k = 0; k < '"$n"'; k++)); do (while :; do :; done) & done; wait' &
  LOADPID=$!
  sleep 0.05
}

stop_load() {
  kill -- -"$LOADPID" 2>/dev/null || true
  kill "$LOADPID" 2>/dev/null || true
  wait "$LOADPID" 2>/dev/null || true
  LOADPID=
}

# Wall-clock seconds of a /usr/bin/time -v report ($1).
wall_seconds() {
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"
}

# The smaller of two numbers.
min() { awk -v a="$1" -v b="$2" 'BEGIN {print (a < b ? a : b)}'; }
# $1 / $2 with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

declare -A QUIET

# Largest total sizes of the deleted (unnamed) files that process $1 holds open, sampled
# every 0.2 s until it ends: memory files, files on disk, and the disk blocks of these;
# written to $2 as "memory-bytes disk-bytes disk-blocks-in-bytes".
watch_scratch() {
  local pid=$1 out=$2 max_mem=0 max_size=0 max_disk=0 mem size disk fd link s b
  while kill -0 "$pid" 2>/dev/null; do
    mem=0 size=0 disk=0
    for fd in /proc/"$pid"/fd/*; do
      link=$(readlink "$fd" 2>/dev/null) || continue
      [[ $link == *"(deleted)" ]] || continue
      read -r s b < <(stat -L -c '%s %b' "$fd" 2>/dev/null) || continue
      if [[ $link == /memfd:* ]]; then
        mem=$((mem + s))
      else
        size=$((size + s)) disk=$((disk + b * 512))
      fi
    done
    ((mem > max_mem)) && max_mem=$mem
    ((size > max_size)) && max_size=$size
    ((disk > max_disk)) && max_disk=$disk
    sleep 0.2
  done
  echo "$max_mem $max_size $max_disk" >"$out"
}

ROWS=()
PHASES=()
NOTES=()

# $1 case name, $2 NCONF, $3 setup kind (low|oct), $4 NVEC, $5 MAGN, $6 load (0: none,
# 1: one busy process beside the run, late: four started 1 s after the run began),
# $7 sample the scratch files in an extra run (0|1), $8 alternating runs with the
# library-default solver call (default 1), $9 the quiet case a late case is compared with
run_case() {
  local name=$1 conf=$2 kind=$3 nvec=$4 magn=$5 load=$6 watch=${7:-0} repeat=${8:-1} quiet=${9:-}
  [[ $CASES == *" $name "* ]] || return 0
  local dir=$WORK/$name
  mkdir -p "$dir"
  if [[ $kind == low ]]; then low_symmetry_setup "$conf" >"$dir/setup"; else octahedron_setup "$conf" >"$dir/setup"; fi
  run_file "$nvec" "$magn" >"$dir/run"
  local n solver
  n=$(binomial 14 "$conf")
  if [[ $kind == low ]]; then solver=complex; else solver=real; fi

  local status=0 wall= def=- k w d qpid
  for ((k = 0; k < repeat; k++)); do
    rm -f "$dir"/OUTPUT "$dir"/f_*.out
    [[ $load == 1 ]] && start_load 1
    if [[ $load == late ]]; then
      (cd "$dir" && exec /usr/bin/time -v "$QUORVEL" </dev/null >/dev/null 2>"$dir/stderr") &
      qpid=$!
      sleep 1
      start_load 4
      wait "$qpid" || status=$?
      stop_load
    else
      (cd "$dir" && exec /usr/bin/time -v "$QUORVEL" </dev/null >/dev/null 2>"$dir/stderr") || status=$?
    fi
    ((status == 0)) || break
    w=$(wall_seconds "$dir/stderr")
    cp "$dir/stderr" "$dir/stderr.$k"
    if [[ -z $wall || $(min "$w" "$wall") != "$wall" ]]; then wall=$w; cp "$dir/stderr" "$dir/stderr.best"; fi
    # The library's defaults beside a busy process are not a floor: its spinning team then
    # waits for its descheduled members for minutes.
    if [[ $load == 0 ]]; then
      read -r _ d _ <<<"$("$BARE" "$solver" "$n" default)"
      if [[ $def == - ]]; then def=$d; else def=$(min "$d" "$def"); fi
    fi
    [[ $load == 1 ]] && stop_load
  done
  local bare=
  if ((status == 0)) && [[ $load != late ]]; then
    [[ $load == 1 ]] && start_load 1
    bare=$("$BARE" "$solver" "$n")
    [[ $load == 1 ]] && stop_load
  fi

  if ((status != 0)); then
    NOTES+=("$name: the program ended with status $status: $(grep -v '^TIMING\|^	' "$dir/stderr" | head -3)")
    return
  fi
  cp "$dir/stderr.best" "$dir/stderr"
  ((repeat > 1)) && NOTES+=("$name: walls of the $repeat runs: $(for ((k = 0; k < repeat; k++)); do printf '%s ' "$(wall_seconds "$dir/stderr.$k")"; done)")
  local rss
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$dir/stderr")
  local bare_s=- threads=- ratio=- defratio=-
  if [[ -n $bare ]]; then
    read -r _ bare_s threads <<<"$bare"
    ratio=$(ratio "$wall" "$bare_s")
    [[ $def != - ]] && defratio=$(ratio "$wall" "$def")
  else
    threads=$(awk '/^TIMING solver-threads/ {print $3}' "$dir/stderr")
    def=-
  fi
  [[ $load != late ]] && QUIET[$name]=$wall
  if [[ -n $quiet && -n ${QUIET[$quiet]:-} ]]; then
    NOTES+=("$name: $(ratio "$wall" "${QUIET[$quiet]}") times the quiet best of $quiet (${QUIET[$quiet]} s)")
  fi
  # The scratch files are sampled in a second, untimed run: the sampling (a few small
  # processes every 0.2 s) would take cores from the solver's team.
  local mem=-1
  if ((watch)); then
    rm -f "$dir"/OUTPUT "$dir"/f_*.out
    (cd "$dir" && exec "$QUORVEL" </dev/null >/dev/null 2>/dev/null) &
    qpid=$!
    watch_scratch "$qpid" "$dir/scratch"
    wait "$qpid" || true
    local sm ss sd
    read -r sm ss sd <"$dir/scratch"
    mem=$((sm / 1048576))
    NOTES+=("$name: memory files at most $mem MB; unnamed files on disk at most $((ss / 1048576)) MB, disk blocks $((sd / 1048576)) MB")
  fi
  local mcol=- tcol=-
  if ((mem >= 0)); then mcol=$mem tcol=$((rss + mem)); fi
  ROWS+=("$(printf '%-8s %5d  %-7s %7s  %8.2f  %8d  %10s %10s  %8s  %6s  %11s  %8s' "$name" "$n" "$solver" "$threads" "$wall" "$rss" "$mcol" "$tcol" "$bare_s" "$ratio" "$def" "$defratio")")
  PHASES+=("$(printf '%-8s' "$name") $(awk '/^TIMING/ {printf " %s %s", $2, $3}' "$dir/stderr")")
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -e setup -e run -e OUTPUT -e stderr -e 'stderr\..*' -e scratch -e 'f_[0-9]*\.out' || true)
  [[ -n $left ]] && NOTES+=("$name: files left after the run: $left")
  if [[ $nvec == 1 ]]; then
    NOTES+=("$name: OUTPUT $(($(stat -c %s "$dir/OUTPUT") / 1048576)) MB")
  fi
  # Keep only the listing sizes, not the files: the f7 listings are large.
  rm -f "$dir"/OUTPUT "$dir"/f_*.out "$dir"/stderr.*
}

run_case a 7 low 0 1 0 1 "$REPEAT"
run_case a-load 7 low 0 1 1
run_case a-late 7 low 0 1 late 0 1 a
run_case b 7 oct 0 0 0 1 "$REPEAT"
run_case b-late 7 oct 0 0 late 0 1 b
run_case c 6 low 0 0 0 1
run_case d 2 low 0 0 0 1
free_kb=$(df -Pk "$WORK" | awk 'NR == 2 {print $4}')
if [[ $CASES != *" a-nvec1 "* ]] || ((free_kb > 3 * 1024 * 1024)); then
  run_case a-nvec1 7 low 1 1 0
else
  NOTES+=("a-nvec1: skipped, $((free_kb / 1024)) MB free in $WORK (needs 3 GB: hand-over file and 270 MB of listing)")
fi

echo "QUORVEL benchmarks on $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'))"
echo
echo "case         N  field   threads  wall (s)  RSS (MB)  mfiles(MB) memory(MB)  bare (s)  wall/bare  default (s)  wall/def"
printf '%s\n' "${ROWS[@]}"
echo
echo "phase times (s):"
printf '%s\n' "${PHASES[@]}"
echo
printf '%s\n' "${NOTES[@]}"
