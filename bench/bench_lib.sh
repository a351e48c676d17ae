# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts (sourced, never run): the clip cache, the sets of cores a job is
# pinned to, hyperfine's medians of whole processes and the figures of the files a job wrote.
# The tools come from `scripts/setup.sh --bench`.

bench_cache="${TMPDIR:-/tmp}/velmora-bench-cache"
mkdir -p "$bench_cache"

# require_tools TOOL...: stops with the way to get them when one is missing.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" > /dev/null || missing+=("$tool")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "missing: ${missing[*]} (scripts/setup.sh --bench installs what the benchmarks need)" >&2
    exit 1
  fi
}

# make_clip NAME FFMPEG-ARGUMENTS...: the clip is made once into the cache, and never left half made.
# Prints its path.
make_clip() {
  local name="$1"
  shift
  if [ ! -f "$bench_cache/$name" ]; then
    echo "making $name (once)..." >&2
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$bench_cache/partial-$name"
    mv "$bench_cache/partial-$name" "$bench_cache/$name"
  fi
  echo "$bench_cache/$name"
}

# core_sets: the sets of cores named by CORES (default "2 all"), one word each: a number N is the
# first N cores (0 to N-1, or the first N of CORE_LIST), a list with a comma or a range ("13,14",
# "4-7") those cores, "all" every core this process may use.
core_sets() {
  echo "${CORES:-2 all}"
}

# core_range CORE-SET: taskset's list of those cores, "0-1"; with CORE_LIST (cores by number,
# separated by commas: "9,10"), a set of N cores is the first N of that list, so that benchmarks
# sharing a machine each keep to cores of their own.
core_range() {
  case "$1" in
    *,* | *-*) echo "$1"; return ;;
  esac
  if [ "$1" = all ]; then
    echo "0-$(($(nproc) - 1))"
  elif [ -n "${CORE_LIST:-}" ]; then
    local list
    list=$(tr ',' '\n' <<< "$CORE_LIST" | head -n "$1" | paste -sd, -)
    if [ "$(tr ',' '\n' <<< "$list" | wc -l)" -ne "$1" ]; then
      echo "CORE_LIST=$CORE_LIST names fewer than $1 cores" >&2
      exit 1
    fi
    echo "$list"
  else
    echo "0-$(($1 - 1))"
  fi
}

# pinned CORE-SET COMMAND...: runs the command on those cores only.
pinned() {
  local set="$1"
  shift
  taskset -c "$(core_range "$set")" "$@"
}

# core_label CORE-SET: "2 cores", "2 cores (13,14)" for a list or with CORE_LIST, "15 cores (all)".
core_label() {
  case "$1" in
    all) echo "$(nproc) cores (all)" ;;
    *,* | *-*) echo "$(taskset -c "$1" nproc) cores ($1)" ;;
    *)
      if [ -n "${CORE_LIST:-}" ]; then
        echo "$1 cores ($(core_range "$1"))"
      else
        echo "$1 cores"
      fi
      ;;
  esac
}

# hyperfine_median FOLDER CORE-SET COMMAND...: runs the command RUNS times (default 3) as a whole
# process on those cores, each time into an emptied FOLDER (the command's output thrown away), and
# sets $median and $user (seconds: hyperfine's median wall time and mean user time). The files of
# the last run stay in FOLDER. A failing run stops the script.
hyperfine_median() {
  local folder="$1" set="$2"
  shift 2
  local command json
  command="taskset -c $(core_range "$set") $(printf '%q ' "$@")"
  json="$(mktemp)"
  # The command is quoted for bash (printf %q), so bash runs it.
  if ! hyperfine --shell bash --style none --runs "${RUNS:-3}" --export-json "$json" \
    --prepare "rm -rf $(printf '%q' "$folder") && mkdir -p $(printf '%q' "$folder")" "$command" > /dev/null; then
    echo "failed: $command" >&2
    rm -f "$json"
    exit 1
  fi
  # shellcheck disable=SC2034 # read by the caller
  read -r median user < <(python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("%.3f %.3f" % (r["median"], r["user"]))' "$json")
  rm -f "$json"
}

# peak_memory FOLDER CORE-SET COMMAND...: runs the command once into an emptied FOLDER and sets
# $peak_kib, the peak resident memory of the command and of every process it started.
peak_memory() {
  local folder="$1" set="$2"
  shift 2
  rm -rf "$folder"
  mkdir -p "$folder"
  local record
  record="$(mktemp)"
  if ! pinned "$set" /usr/bin/time -f %M -o "$record" "$@" > /dev/null 2> "$record.err"; then
    echo "failed: $*" >&2
    cat "$record.err" >&2
    rm -f "$record" "$record.err"
    exit 1
  fi
  # shellcheck disable=SC2034 # read by the caller
  peak_kib=$(tail -n 1 "$record")
  rm -f "$record" "$record.err"
}

# folder_files FOLDER: the number of files under FOLDER; folder_bytes FOLDER: their total size.
folder_files() { find "$1" -type f | wc -l; }
folder_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# ratio A B: A / B to three places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.3f", a / b }'; }

# above RATIO TARGET: true when RATIO is above TARGET (a missed "at most" target).
above() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r + 0 > t + 0) }'; }

# machine_note: what else ran on the machine, for reading the figures.
machine_note() {
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at $(date -u +%H:%M) UTC; RUNS=${RUNS:-3}"
}
