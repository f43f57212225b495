#!/usr/bin/env bash
# Service benchmarks; see run.mjs.
exec node "$(dirname "$0")/run.mjs" "$@"
