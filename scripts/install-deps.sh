#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking VELOR needs.
# Packages already installed are skipped; runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libhidapi-dev libudev-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth imagemagick fonts-dseg fonts-dejavu-core fonts-liberation2 poppler-utils
  qt6-qpa-plugins libgl-dev adwaita-qt6 librsvg2-bin
  dpkg-dev file desktop-file-utils appstream
  libmosquitto-dev mosquitto mosquitto-clients openssl zlib1g-dev
  help2man man-db lintian locales python3 bash-completion
)

# The German locale that the tests format numbers under (decimal comma); generated once.
ensure_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    return
  fi
  echo "install-deps: generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  sudo_cmd=(false)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  ensure_locale
  exit 0
fi

if [ "${sudo_cmd[*]}" = false ]; then
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_locale
