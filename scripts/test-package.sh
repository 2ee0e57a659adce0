#!/usr/bin/env bash
# Tries the Debian package on a clean Debian 12: a fresh system made by
# debootstrap (minbase, kept as a base for later runs and copied for each
# run), the package installed there with apt (without its Recommends, so
# that its Depends alone must do), then started as a new user without a
# display: `quaxel --check` must make the demo enterprise in the user's home
# and end with "all well", and a task file must run as the service account.
# Prints how long each step took. Needs root (debootstrap, chroot, mounts)
# and a Debian mirror; too slow for CI (about four minutes, most of it
# downloads), so it is run by hand before a release.
#
#   scripts/test-package.sh [PACKAGE.deb]    default: scripts/package.sh's
#
# QUAXEL_PACKAGE_TEST (default build/package-test) holds the base system
# and the run's copy; DEBIAN_MIRROR (default http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "test-package.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
deb=${1:-}
if [ -z "$deb" ]; then
  scripts/package.sh > /dev/null
  deb=$(ls -t "${BUILD_DIR:-build}"/package/quaxel_*_amd64.deb | head -n 1)
fi
deb=$(readlink -f "$deb")
folder=$(readlink -f "${QUAXEL_PACKAGE_TEST:-build/package-test}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
base="$folder/bookworm-base"
root="$folder/bookworm-run"
mkdir -p "$folder"

# The steps' times go to the script's own output, whatever a step's is.
exec 3>&1
step() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "== $name took $((SECONDS - started)) s" >&3
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The package's own word on what it needs: no header or test package.
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
if dpkg-deb --field "$deb" Depends | tr ',' '\n' | grep -E -- '-dev( |$)|gtest|benchmark'; then
  fail "the package depends on build or test packages"
fi

command -v debootstrap > /dev/null || fail "debootstrap is missing (apt-get install debootstrap)"
if [ ! -f "$base/etc/debian_version" ]; then
  rm -rf "$base"
  step "debootstrap of Debian 12 (minbase)" debootstrap --variant=minbase bookworm "$base" "$mirror" > "$folder/debootstrap.log" ||
    { tail -n 20 "$folder/debootstrap.log"; fail "debootstrap"; }
fi

unmount() {
  for m in dev/pts dev proc; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  return 0
}
trap 'unmount; rm -rf "$root"' EXIT
unmount
rm -rf "$root"
step "copy of the clean system" cp -a "$base" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "apt-get update" in_root apt-get update -q > "$folder/apt.log"
step "apt install of the package" in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >> "$folder/apt.log" ||
  { tail -n 30 "$folder/apt.log"; fail "apt install"; }
echo "== $(grep -c '^Setting up' "$folder/apt.log") packages set up"

in_root useradd --create-home --shell /bin/bash clerk
as_clerk() { chroot --userspec=clerk:clerk "$root" env -i HOME=/home/clerk USER=clerk LOGNAME=clerk PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }

step "the first check" as_clerk quaxel --check > "$folder/check.out" 2> "$folder/check.err" ||
  { cat "$folder/check.out" "$folder/check.err"; fail "quaxel --check"; }
grep -v '^start: ' "$folder/check.out"
grep -qx 'home: /home/clerk/quaxel/' "$folder/check.out" || fail "the home is not ~/quaxel"
grep -q 'database: /home/clerk/quaxel/Demo.fdb (created)' "$folder/check.out" || fail "no demo enterprise made"
tail -n 1 "$folder/check.out" | grep -qx 'all well' || fail "no \"all well\""

# A task file as the service account, as the installed systemd unit runs it.
echo 'пароль' | as_clerk quaxel --set-password ADMIN --password-stdin > /dev/null
as_clerk sh -c 'mkdir -p ~/.config/Quaxel/tasks && umask 077 &&
  printf "code=ADMIN\npassword=пароль\n" > ~/.config/Quaxel/service-account &&
  echo "EXECUTETEST GENERATORS" > ~/.config/Quaxel/tasks/nightly.qx'
step "a task file" as_clerk quaxel EXECUTE /home/clerk/.config/Quaxel/tasks/nightly.qx > "$folder/task.out" 2> "$folder/task.err" ||
  { cat "$folder/task.out" "$folder/task.err"; fail "the task file"; }
grep -q 'выполнено: строка 1' "$folder/task.out" || fail "the task file's protocol: $(cat "$folder/task.out")"
[ -f "$root/usr/share/systemd/user/quaxel-task@.service" ] &&
  grep -q '^ExecStart=/usr/bin/quaxel ' "$root/usr/share/systemd/user/quaxel-task@.service" ||
  fail "the systemd unit does not start /usr/bin/quaxel"
echo "== the package works on a clean Debian 12"
