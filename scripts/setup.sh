#!/usr/bin/env bash
# Installs what Quenlow needs to build, run and test on Debian 12; installs
# nothing when everything is present.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libxcb1-dev libjpeg62-turbo-dev libgsf-1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3-dev pybind11-dev python3-pytest xclip
    xvfb xauth fonts-liberation
    python3 clang-format
    python3-xlrd libreoffice-calc-nogui
    libreoffice-writer-nogui poppler-utils
)

missing=()
for package in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
    if [ "$status" != "install ok installed" ]; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    step "All ${#packages[@]} required packages are present; nothing to install."
    exit 0
fi

step "Installing ${#missing[@]} missing packages: ${missing[*]}"
sudo_command=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "Packages are missing (${missing[*]}) and this is not root; install them or run as root."
    sudo_command=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
logged "$QUENLOW_LOGS/apt-update.log" "${sudo_command[@]}" apt-get update ||
    fail "apt-get update failed." "$QUENLOW_LOGS/apt-update.log"
logged "$QUENLOW_LOGS/apt-install.log" "${sudo_command[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
    fail "apt-get could not install: ${missing[*]}." "$QUENLOW_LOGS/apt-install.log"
step "Installed: ${missing[*]}"
