#!/usr/bin/env bash
# Runs a command on a private virtual X display with a small window manager, then tears both
# down and exits with the command's status. The framework's windows need the atoms that only a
# window manager creates, so a bare X server is not enough.
#
#   scripts/with-display.sh ctest -L display --output-on-failure
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

for tool in Xvfb matchbox-window-manager; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is not installed (scripts/install-deps.sh installs it)" >&2
        exit 2
    fi
done

workdir=$(mktemp -d)
xvfb_pid=""
wm_pid=""

cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 100); do
    [ -s "$workdir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done

if [ ! -s "$workdir/display" ]; then
    echo "$0: Xvfb did not start" >&2
    cat "$workdir/xvfb.log" >&2
    exit 2
fi

export DISPLAY=":$(tr -d '[:space:]' < "$workdir/display")"

matchbox-window-manager -use_titlebar no >"$workdir/wm.log" 2>&1 &
wm_pid=$!

# The window manager is ready once it has announced itself on the root window.
ready=""
for _ in $(seq 100); do
    if command -v xprop >/dev/null; then
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { ready=1; break; }
    else
        sleep 1; ready=1; break
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
done

if [ -z "$ready" ]; then
    echo "$0: the window manager did not start" >&2
    cat "$workdir/wm.log" >&2
    exit 2
fi

"$@"
status=$?
exit "$status"
