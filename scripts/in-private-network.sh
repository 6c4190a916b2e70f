#!/usr/bin/env bash
# Runs a command with a network of its own that holds nothing but a loopback interface, so that
# the tests' update server owns its fixed loopback port whatever else listens on this machine,
# and nothing a test does can reach beyond it. Every test process of the suite starts through
# this script. Needs root (as in CI) or unprivileged user namespaces; with neither, the command
# runs on the machine's own network, where the port must be free.
#
#   scripts/in-private-network.sh out/tests/editor/editor_update_tests
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

inside='ip link set lo up && exec "$@"'

for namespaces in "--net" "--net --map-root-user"; do
    # shellcheck disable=SC2086
    if unshare $namespaces -- sh -c 'ip link set lo up' 2>/dev/null; then
        # shellcheck disable=SC2086
        exec unshare $namespaces -- sh -c "$inside" sh "$@"
    fi
done

echo "$0: no private network here; running on the machine's own" >&2
exec "$@"
