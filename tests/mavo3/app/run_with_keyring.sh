#!/bin/sh
# Runs a test program on a private session bus with an unlocked keyring of
# its own (gnome-keyring with a test password), in a temporary home. Without
# dbus-run-session or gnome-keyring-daemon the program runs as it is (its
# keyring tests then skip).
set -eu
test_program=$1
shift
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    exec "$test_program" "$@"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/mavokeyring.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/cfg"
dbus-run-session -- sh -c '
    printf "mavo-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77
    MAVO_KEYRING=1 "$@"' sh "$test_program" "$@"
