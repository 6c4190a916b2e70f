#!/usr/bin/env bash
# Runs a command on a private virtual X display with a small window manager, then tears both
# down and exits with the command's status. The framework's windows need the atoms that only a
# window manager creates, so a bare X server is not enough. Exits 2, naming what failed, when
# the display cannot be set up.
#
#   scripts/with-display.sh ctest -L display --output-on-failure
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

for tool in Xvfb matchbox-window-manager xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is not installed (scripts/install-deps.sh installs it)" >&2
        exit 2
    fi
done

# Each start may take this long on a busy machine before it counts as failed, and is tried this
# many times: two servers starting at once can race for a display number, and a window manager
# can lose its connection while the server is still settling.
start_seconds=30
tries=3

workdir=$(mktemp -d)
xvfb_pid=""
wm_pid=""

stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

cleanup() {
    stop "$wm_pid"
    stop "$xvfb_pid"
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

alive() {
    kill -0 "$1" 2>/dev/null
}

# Polls CONDITION until it holds (0), the process PID is gone (1) or the start has taken too long (2).
poll_while_alive() {
    local pid=$1
    shift
    local deadline=$((SECONDS + start_seconds))

    while [ "$SECONDS" -le "$deadline" ]; do
        "$@" && return 0
        alive "$pid" || return 1
        sleep 0.05
    done

    return 2
}

# Xvfb writes its display number, a whole line, once it accepts connections.
display_announced() {
    read -r display_number <"$workdir/display" 2>/dev/null
}

window_manager_announced() {
    [[ $(timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]
}

# Without -noreset the server resets whenever its last client leaves: a probe leaving while the
# window manager connects would take the window manager down with it.
start_server() {
    : >"$workdir/display"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
    xvfb_pid=$!

    local result=0
    poll_while_alive "$xvfb_pid" display_announced || result=$?

    case $result in
        0) export DISPLAY=":$display_number" ;;
        1) failure="Xvfb exited before it accepted connections" ;;
        *) failure="Xvfb did not accept connections within $start_seconds s" ;;
    esac

    [ "$result" -eq 0 ] || { stop "$xvfb_pid"; xvfb_pid=""; }
    return "$result"
}

# The window manager is ready once it has announced itself on the root window.
start_window_manager() {
    matchbox-window-manager -use_titlebar no >"$workdir/wm.log" 2>&1 &
    wm_pid=$!

    local result=0
    poll_while_alive "$wm_pid" window_manager_announced || result=$?

    case $result in
        0) ;;
        1) failure="the window manager exited before it announced itself on $DISPLAY" ;;
        *) failure="the window manager did not announce itself on $DISPLAY within $start_seconds s" ;;
    esac

    [ "$result" -eq 0 ] || { stop "$wm_pid"; wm_pid=""; }
    return "$result"
}

failure=""
ready=""

for _ in $(seq "$tries"); do
    start_server || continue

    for _ in $(seq "$tries"); do
        start_window_manager && { ready=1; break; }
        alive "$xvfb_pid" || break
    done

    [ -n "$ready" ] && break

    if ! alive "$xvfb_pid"; then
        failure="$failure; then Xvfb on $DISPLAY exited"
    fi

    stop "$xvfb_pid"
    xvfb_pid=""
done

if [ -z "$ready" ]; then
    echo "$0: no display after $tries tries: $failure" >&2
    for log in xvfb.log wm.log; do
        if [ -s "$workdir/$log" ]; then
            echo "--- last $log" >&2
            cat "$workdir/$log" >&2
        fi
    done
    exit 2
fi

"$@"
exit $?
