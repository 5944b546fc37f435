#!/usr/bin/env bash
# hub_test.sh WINBUILD [TESTS.exe]: the hub cases (windows/hub; hub_tests.exe
# unless named) under Wine, through the runner, on a world file of their own
# that they rewrite as they go.
set -euo pipefail
build=$1
tests=${2:-hub_tests.exe}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/world.toml"
QV_SIM=$work/world.toml QV_WIN_BUILD=$build "$here/../../scripts/wine-run.sh" "$build/windows/$tests" --gtest_color=no
