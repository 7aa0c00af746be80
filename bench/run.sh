#!/bin/sh
# Throughput and peak memory of kob against cat, GNU fmt, nkf and iconv on the
# same large inputs.
# Usage: bench/run.sh [path/to/kob] [--repeat N] [--memory-sizes MB ...] [MB]
# Never part of `make test`: timing belongs here, not in tests.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
kob=${1:-$here/../build/kob}
shift $(( $# > 0 ? 1 : 0 ))
exec python3 "$here/bench.py" --kob "$kob" "$@"
