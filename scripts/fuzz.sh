#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer) and runs each briefly ("smoke") or longer ("long").
# Placeholder until the first fuzz target lands: there is nothing to run yet.
set -eu
echo "fuzz: no fuzz targets yet"
