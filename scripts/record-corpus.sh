#!/bin/sh
# Records the battle corpus (tests/data/corpus/) with the test binary of a build folder:
#   scripts/record-corpus.sh build-test
# Re-record only when a change to what the battle does or reports is meant, and say why: the
# corpus is what keeps a reworked battle playing exactly as before.
set -e
build="${1:-build-test}"
exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/spiresiege_tests" \
    --gtest_also_run_disabled_tests --gtest_filter='BattleCorpusRecord.*'
