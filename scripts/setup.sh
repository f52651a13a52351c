#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

PACKAGES=(
    g++ cmake make pkg-config clang-format
    qt6-base-dev qt6-serialport-dev libgl-dev
    zlib1g-dev libyaml-cpp-dev
    libgtest-dev libgmock-dev
    python3 python3-openpyxl
    fonts-wqy-microhei
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    dpkg-dev file desktop-file-utils appstream shared-mime-info groff-base locales
    qt6-serialbus-dev python3-pymodbus python3-serial python3-serial-asyncio socat
    libqt6sql6-sqlite libqt6sql6-psql postgresql poppler-utils fonts-noto-cjk ccache
    qt6-charts-dev libqt6opengl6-dev
    libqrencode-dev zbar-tools
    libssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=()
    if [[ $(id -u) -ne 0 ]]; then
        SUDO=(sudo)
    fi
    "${SUDO[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
