#!/usr/bin/env bash
# Starts the built program. Usage: scripts/run.sh BUILD_DIR
set -euo pipefail
echo "The windows are not built yet; the replication core and bench/replicate are in $1."
