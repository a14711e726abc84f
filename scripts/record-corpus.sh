#!/bin/sh
# Records the battle corpus (tests/data/corpus/) with the test binary of a build folder:
#   scripts/record-corpus.sh build-test
# Recording again replays the corpus's own sheets and tap orders and keeps what they report
# now: do it only when a change to what the battle does or reports is meant, and say why, since
# the corpus is what keeps a reworked battle playing exactly as before. SS_CORPUS_FRESH=1 draws a
# new corpus from the shipped campaign.
set -e
build="${1:-build-test}"
exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/spiresiege_tests" \
    --gtest_also_run_disabled_tests --gtest_filter='BattleCorpusRecord.*'
