#!/usr/bin/env bash
# Writes docs/commands.md from the program's own --help texts, so that the
# command reference says exactly what the program says (the man page is made
# from it at build time).
#   tools/update-command-docs.sh [PROGRAM]          rewrites docs/commands.md
#   tools/update-command-docs.sh --check [PROGRAM]  fails when it differs
# PROGRAM defaults to build/scenario-builder; it must be a build with every
# command (import-osm included).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
program=${1:-build/scenario-builder}
target=docs/commands.md

# The help as the installed program gives it (the launcher on PATH sets this).
help() { SCENARIO_BUILDER_INSTALLED=1 "$program" "$@" --help; }

commands=$(help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
if ! grep -qx import-osm <<<"$commands"; then
  echo "$program has no import-osm: build it with libosmium and GeographicLib to write the reference" >&2
  exit 77
fi

write() {
  echo "# Command reference"
  echo
  echo "<!-- Written by tools/update-command-docs.sh from the program's --help; edit the help texts, not this file. -->"
  echo
  echo "Each section is what \`scenario-builder COMMAND --help\` prints. The guide (README.md) shows the commands at"
  echo "work; exit statuses are in [docs/errors.md](errors.md)."
  echo
  echo "## scenario-builder"
  echo
  echo '```text'
  help
  echo '```'
  echo
  echo "A program in a folder of its own (the build tree, the Windows .zip) begins its help with:"
  echo
  echo '```text'
  "$program" --help | awk 'NF == 0 { exit } { print }'
  echo '```'
  local command
  for command in $commands; do
    echo
    echo "## scenario-builder $command"
    echo
    echo '```text'
    help "$command"
    echo '```'
  done
}

if ((check)); then
  if ! diff -u "$target" <(write); then
    echo "$target differs from the program's --help: run tools/update-command-docs.sh $program" >&2
    exit 1
  fi
  echo "$target matches the program's --help"
else
  write >"$target"
  echo "wrote $target"
fi
