#!/usr/bin/env bash
# Installs Debian packages of the groups named, only when some are missing.
#
#   scripts/setup.sh            the group "test" (what scripts/test.sh and CI need:
#                               runtime, build and the tests' own tools)
#   scripts/setup.sh runtime    what the program needs at run time beside the
#                               libraries it links (scripts/run.sh: runtime build)
#   scripts/setup.sh build      what building the program and its package needs
#   scripts/setup.sh test       runtime, build, and the tests' peers and oracles
#   scripts/setup.sh sanitize   also clang 16 with its sanitizer and libFuzzer
#                               runtimes (scripts/sanitize.sh, scripts/fuzz.sh)
#   scripts/setup.sh screenshots  also the X tools
#                               that picture the screen (scripts/scenario-screenshots.sh)
#
# Groups add up: "scripts/setup.sh test sanitize" installs both.
set -euo pipefail

# The embedded database engine and its tools, Qt's Russian texts, the
# interface's fonts (the condensed DejaVu face is in -extra), the scanners'
# drivers, the card reader service, the archiver of scripts, the
# certificates of TLS peers.
runtime=(
  firebird3.0-server-core libfbclient2 firebird3.0-utils
  qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
  libsane1 pcscd p7zip-full 7zip ca-certificates
  libgmime-3.0-0 libarchive13 libzip4
)
# The compiler and build tools, the libraries' headers, the Debian package's
# tools (dpkg-shlibdeps reads the package's dependencies off its files).
build=(
  cmake ninja-build g++ pkg-config python3
  firebird-dev qt6-base-dev
  zlib1g-dev libjpeg62-turbo-dev libsqlite3-dev libssl-dev
  libpng-dev libgif-dev libtiff-dev libpugixml-dev libsane-dev
  libxlsxwriter-dev
  libcairo2-dev libpango1.0-dev libqrencode-dev
  libcups2-dev libcurl4-openssl-dev
  libpcre2-dev libpcsclite-dev
  libgmime-3.0-dev libarchive-dev libzip-dev
  dpkg-dev file
)
# The tests and benchmarks: their frameworks, the faster linker and the
# compiler cache of the tests' many builds, the virtual display, the
# virtual card reader, the oracles that read what the program wrote (PDF
# text, bar codes, XLS files) and the validators of the installation (desktop
# entry, software-centre description, manual page).
test=(
  "${runtime[@]}" "${build[@]}"
  ccache mold
  libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
  xvfb openbox
  vsmartcard-vpcd
  poppler-utils zbar-tools
  python3-xlrd python3-olefile
  desktop-file-utils appstream man-db
  firebird3.0-server
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(test)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    runtime) packages+=("${runtime[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    sanitize) packages+=("${test[@]}" clang-16 libclang-rt-16-dev) ;;
    screenshots) packages+=("${test[@]}" x11-apps x11-utils imagemagick) ;;
    *) echo "setup.sh: unknown package group '$group'" >&2; exit 2 ;;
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
    *) case " ${missing[*]} " in *" $p "*) ;; *) missing+=("$p") ;; esac ;;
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
