#!/bin/sh
# Stands in for the transfer to the DIGI scales: keeps a time-stamped copy of the PLUDAT that
# was just written in the current directory, in outbox/ beside this file.
set -e
outbox="$(dirname "$0")/outbox"
mkdir -p "$outbox"
target="$outbox/PLUDAT-$(date +%Y%m%d-%H%M%S)"
cp PLUDAT "$target"
echo "gonder.bat: PLUDAT copied to $target"
