#!/usr/bin/env bash
# Installs what the 32-bit (i386) build of the plug-in and its tests needs, from Debian's packages
# only: the multilib compilers and the i386 development packages of every library Casmira.so
# links (curl, freetype, png, jpeg, zlib), GoogleTest, and X11, which configuring the whole tree
# asks for (the editor tests link it). Safe to run again.
set -euo pipefail

# Everything the 64-bit build needs first (JUCE's sources, GoogleTest, the tools), then the rest.
bash "$(dirname "$0")/install-deps.sh"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Enabling the i386 architecture"
    $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -q
fi

packages=(
    gcc-multilib g++-multilib pkg-config cmake ccache
    libcurl4-openssl-dev:i386
    libfreetype-dev:i386
    libpng-dev:i386
    libjpeg62-turbo-dev:i386
    zlib1g-dev:i386
    libgtest-dev:i386
    libx11-dev:i386
    libxtst-dev:i386
)

bash "$(dirname "$0")/install-deps.sh" "${packages[@]}"
