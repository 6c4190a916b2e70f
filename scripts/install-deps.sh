#!/usr/bin/env bash
# Installs what building, demonstrating and testing Casmira needs, from Debian's packages only.
# Safe to run again: packages already present are left alone. Given package names, installs
# those instead of the usual list.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config git clang clang-format
    juce-modules-source juce-modules-source-data
    libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libasound2-dev
    googletest libgtest-dev
    iproute2 util-linux
    espeak-ng sox
    lsp-plugins-vst iem-plugin-suite-vst
    xvfb xauth matchbox-window-manager x11-utils libxtst-dev fonts-droid-fallback fonts-dejavu-core
    fonts-ipaexfont-gothic fonts-wqy-microhei
)

[ $# -eq 0 ] || packages=("$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
