#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# only when some are missing.
#
#   scripts/setup.sh            what the build, the tests and CI need
#   scripts/setup.sh sanitize   also clang with its sanitizer and libFuzzer
#                               runtimes (scripts/sanitize.sh, scripts/fuzz.sh)
#   scripts/setup.sh screenshots  also the X tools
#                               that picture the screen (scripts/scenario-screenshots.sh)
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache mold pkg-config python3
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  firebird3.0-server
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core xvfb openbox
  zlib1g-dev libjpeg62-turbo-dev libsqlite3-dev libssl-dev
  libpng-dev libgif-dev libtiff-dev libpugixml-dev libsane-dev libsane1
  libgtest-dev libgmock-dev libbenchmark-dev
  libxlsxwriter-dev
  libcairo2-dev libpango1.0-dev libqrencode-dev poppler-utils zbar-tools
  libcups2-dev libcurl4-openssl-dev ca-certificates
  liblua5.4-dev libpcre2-dev
  libpcsclite-dev pcscd vsmartcard-vpcd
  p7zip-full
  python3-xlrd python3-olefile
)
for extra in "$@"; do
  case "$extra" in
    sanitize) packages+=(clang libclang-rt-dev) ;;
    screenshots) packages+=(x11-apps x11-utils imagemagick) ;;
    *) echo "setup.sh: unknown package group '$extra'" >&2; exit 2 ;;
  esac
done

# One query for all packages: a start of the program runs this every time.
# dpkg-query fails when a package is unknown; the others are still listed.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '/ install ok installed$/ { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  case "$installed" in
    *" $p "*) ;;
    *) missing+=("$p") ;;
  esac
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  # The tests start a Firebird server of their own (tests/support/FirebirdServer.h):
  # the system service the package sets up is not left running or enabled.
  case " ${missing[*]} " in
    *" firebird3.0-server "*)
      "${sudo_cmd[@]}" sh -c 'invoke-rc.d firebird3.0 stop; systemctl disable firebird3.0.service ||
        update-rc.d firebird3.0 disable' >/dev/null 2>&1 || true ;;
  esac
fi
