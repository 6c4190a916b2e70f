#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and the offline host, installs the
# plug-in for DAWs in ~/.vst, and levels a quiet spoken phrase made on the spot.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
CASMIRA_BUILD_DIR=out-release CASMIRA_BUILD_TESTS=OFF bash scripts/build.sh Casmira_VST casmira-host

mkdir -p "$HOME/.vst"
cp out-release/plugin/Casmira.so "$HOME/.vst/Casmira.so"
echo "Installed $HOME/.vst/Casmira.so"

# A phrase spoken well below full level: its RMS is brought to -35 dBFS, with pauses around it,
# at 48 kHz stereo.
mkdir -p demo
espeak-ng -s 150 -w demo/phrase-raw.wav \
    "This is a quiet recording. Casmira brings the voice up to full level, and keeps it there."
rms=$(sox demo/phrase-raw.wav -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
sox -q demo/phrase-raw.wav -r 48000 -c 2 demo/phrase.wav gain "$(awk -v r="$rms" 'BEGIN { print -35 - r }')" pad 0.5 0.5
rm -f demo/phrase-raw.wav

out-release/tools/host/casmira-host "$HOME/.vst/Casmira.so" demo/phrase.wav demo/phrase-levelled.wav
echo "Wrote demo/phrase-levelled.wav next to demo/phrase.wav"
