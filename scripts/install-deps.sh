#!/bin/sh
# Installs every Debian package the build, the program and the tests need. Safe to run again.
set -e
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev \
    qt6-translations-l10n python3-xlwt \
    libsqlite3-dev libpq-dev postgresql postgresql-contrib libxlsxwriter-dev libfreexl-dev libzip-dev zlib1g-dev libfontconfig-dev libqrencode-dev \
    fonts-wqy-zenhei fonts-liberation2 fonts-urw-base35 poppler-utils zbar-tools unzip xvfb xauth openbox
