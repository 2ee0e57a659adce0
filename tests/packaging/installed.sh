#!/usr/bin/env bash
# The program as `cmake --install` of this build tree lays it out in a
# temporary prefix, used as a user would: started from there with no build
# tree in reach, its menu entry, software-centre description and manual page
# checked with the desktop's own tools, its scheduled runs started as systemd
# and cron start them.
#
#   installed.sh CASE        (ctest runs each case; "prefix" first, "cleanup" last)
#
# From ctest: QUAXEL_BUILD (the build tree), QUAXEL_SOURCE (the sources),
# CMAKE_COMMAND, CPACK_COMMAND, QUAXEL_PREFIX_FILE (where "prefix" leaves the prefix's path).
set -euo pipefail

case_name=${1:?usage: installed.sh CASE}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Whether the file holds the text (fixed string).
holds() { grep -qF -- "$2" "$1"; }

if [ "$case_name" = package ]; then
  # The Debian package of this build tree: its Depends are the packages of
  # the libraries its programs link (as ldd finds those they name) and the engine, and
  # nothing of the build or the tests; the service unit names /usr/bin/quaxel.
  work=$(mktemp -d "${TMPDIR:-/tmp}/quaxel-package.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  "$CPACK_COMMAND" --config "$QUAXEL_BUILD/CPackConfig.cmake" -B "$work" > "$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/quaxel_*_amd64.deb)
  depends=" $(dpkg-deb --field "$deb" Depends | sed -E 's/ \([^)]*\)//g; s/,/ /g') "
  for needed in firebird3.0-server-core qt6-translations-l10n fonts-dejavu-core libfbclient2 libqt6widgets6; do
    case "$depends" in *" $needed "*) ;; *) fail "the package does not depend on $needed:$depends" ;; esac
  done
  for word in $depends; do
    case "$word" in *-dev | libgtest* | libgmock* | libbenchmark* | cmake | g++*) fail "the package depends on $word" ;; esac
  done
  dpkg-deb -x "$deb" "$work/tree"
  for elf in usr/bin/quaxel usr/lib/quaxel/firebird/udr/libquaxel_udr.so; do
    [ -f "$work/tree/$elf" ] || fail "the package lacks /$elf"
    # The libraries it names itself (its NEEDED entries), where ldd finds them.
    ldd "$work/tree/$elf" > "$work/ldd"
    for needed in $(readelf --dynamic "$work/tree/$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      library=$(awk -v name="$needed" '$1 == name && $3 ~ /^\// { print $3 }' "$work/ldd")
      [ -n "$library" ] || fail "/$elf: ldd does not find $needed"
      owner=$(dpkg -S "$(readlink -f "$library")" 2> /dev/null || dpkg -S "$library" 2> /dev/null || true)
      owner=${owner%%:*}
      [ -n "$owner" ] || fail "no package has $library"
      case "$depends" in *" $owner "*) ;; *) fail "/$elf links $library of $owner, which the package does not depend on" ;; esac
    done
  done
  grep -q '^ExecStart=/usr/bin/quaxel ' "$work/tree/usr/share/systemd/user/quaxel-task@.service" ||
    fail "the package's unit does not start /usr/bin/quaxel"
  exit 0
fi
if [ "$case_name" = prefix ]; then
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/quaxel-prefix.XXXXXX")
  "$CMAKE_COMMAND" --install "$QUAXEL_BUILD" --prefix "$prefix" > "$prefix.log" ||
    { cat "$prefix.log"; fail "cmake --install"; }
  echo "$prefix" > "$QUAXEL_PREFIX_FILE"
  exit 0
fi
prefix=$(cat "$QUAXEL_PREFIX_FILE")
[ -x "$prefix/bin/quaxel" ] || fail "no installed program in $prefix"
if [ "$case_name" = cleanup ]; then
  rm -rf "$prefix" "$prefix.log" "$QUAXEL_PREFIX_FILE"
  exit 0
fi

# Each case has folders of its own: a user's home, the runtime and temporary
# folders; nothing of the build tree or of the tests' environment reaches the
# program (no QUAXEL_HOME, FIREBIRD, FIREBIRD_LOCK or XDG_CONFIG_HOME).
work=$(mktemp -d "${TMPDIR:-/tmp}/quaxel-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/tmp"
chmod 700 "$work/run"
unset QUAXEL_HOME FIREBIRD FIREBIRD_LOCK XDG_CONFIG_HOME
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen
quaxel="$prefix/bin/quaxel"
config="$HOME/.config/Quaxel"

# The demo enterprise with ADMIN's password set from the console, and the
# service account's file naming him, as a new user of the program does it.
service_account() {
  echo 'ночной пароль' | "$quaxel" --set-password ADMIN --password-stdin > "$work/set-password.out" 2>&1 ||
    { cat "$work/set-password.out"; fail "--set-password"; }
  mkdir -p "$config/tasks"
  printf 'code=ADMIN\npassword=ночной пароль\n' > "$config/service-account"
  chmod 600 "$config/service-account"
}

# A task file of one harmless command, in the folder the units read.
task_file() {
  printf '// every night\nEXECUTETEST GENERATORS\n' > "$config/tasks/$1.qx"
}

case "$case_name" in
program)
  # The first start from the prefix: the demo in the user's home, the engine
  # root with its card cipher and the print forms found under the prefix.
  "$quaxel" --check > "$work/out" 2> "$work/err" || { cat "$work/out" "$work/err"; fail "--check"; }
  holds "$work/out" "home: $HOME/quaxel/" || fail "the home is not ~/quaxel: $(cat "$work/out")"
  holds "$work/out" "(created)" || fail "no demo database made"
  holds "$work/out" "card cipher: self-test passed" || fail "the card cipher: $(grep 'card cipher' "$work/out")"
  tail -n 1 "$work/out" | grep -qx "all well" || fail "the check does not end with \"all well\""
  forms=$(find "$prefix/share/quaxel/reports" -type f | wc -l)
  [ "$forms" -gt 0 ] && [ "$(find "$HOME/quaxel/REPORTS" -type f | wc -l)" -eq "$forms" ] ||
    fail "the print forms of the prefix are not in the demo's REPORTS"
  # The database made from the installed template is the user's own.
  [ "$(stat -c %a "$HOME/quaxel/Demo.fdb")" = 660 ] || fail "Demo.fdb has mode $(stat -c %a "$HOME/quaxel/Demo.fdb")"
  # An unattended command and a task file, as the service account.
  service_account
  task_file nightly
  "$quaxel" EXECUTE "$config/tasks/nightly.qx" > "$work/out" 2> "$work/err" ||
    { cat "$work/out" "$work/err"; fail "EXECUTE"; }
  holds "$work/out" "выполнено: строка 2: EXECUTETEST GENERATORS" || fail "the task file's protocol: $(cat "$work/out")"
  "$quaxel" --version | grep -qx "quaxel [0-9.]*" || fail "--version"
  ;;
desktop)
  desktop-file-validate "$prefix/share/applications/quaxel.desktop"
  holds "$prefix/share/applications/quaxel.desktop" "Exec=quaxel" || fail "the entry does not start quaxel"
  # The icon the entry names, in the sizes the theme has it.
  [ -f "$prefix/share/icons/hicolor/scalable/apps/quaxel.svg" ] || fail "no scalable icon"
  for size in 48 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/quaxel.png"
    [ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "no PNG")' "$png")" = "${size}x${size}" ] ||
      fail "$png is not a ${size}x${size} picture"
  done
  ;;
metainfo)
  files=("$prefix"/share/metainfo/*.metainfo.xml)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "no metainfo file"
  appstreamcli validate --no-net "${files[0]}"
  holds "${files[0]}" "<launchable type=\"desktop-id\">quaxel.desktop</launchable>" || fail "the metainfo names no desktop entry"
  ;;
manual)
  # Rendered without a warning, with every option of --help and every
  # command that HELP lists.
  page="$prefix/share/man/man1/quaxel.1.gz"
  [ -s "$page" ] || fail "no manual page"
  MANWIDTH=100 man --warnings -E UTF-8 -l "$page" > "$work/page" 2> "$work/warnings"
  [ ! -s "$work/warnings" ] || { cat "$work/warnings"; fail "the manual page has warnings"; }
  [ "$(wc -l < "$work/page")" -gt 100 ] || fail "the manual page is short: $(wc -l < "$work/page") lines"
  "$quaxel" --help | grep -o -- '--[a-z][a-z-]*' | sort -u > "$work/options"
  while read -r option; do
    holds "$work/page" "$option" || fail "the manual page lacks $option"
  done < "$work/options"
  service_account
  "$quaxel" HELP > "$work/help" 2> "$work/err" || { cat "$work/help" "$work/err"; fail "HELP"; }
  # A command's help begins after a row of stars with the command's name.
  awk 'stars && $1 ~ /^[A-Z][A-Z0-9_]*$/ { print $1 } { stars = ($0 ~ /^\*+$/) }' "$work/help" | sort -u > "$work/commands"
  [ "$(wc -l < "$work/commands")" -ge 10 ] || fail "HELP lists few commands: $(cat "$work/commands")"
  while read -r command; do
    grep -qE "(^|[^A-Z0-9_])$command([^A-Z0-9_]|\$)" "$work/page" || fail "the manual page lacks the command $command"
  done < "$work/commands"
  ;;
systemd)
  unit="$prefix/share/systemd/user/quaxel-task@.service"
  timer="$prefix/share/systemd/user/quaxel-task@.timer"
  holds "$timer" "WantedBy=timers.target" || fail "the timer is not wanted by timers.target"
  # docs/running.md shows the service as the package installs it.
  execstart=$(grep '^ExecStart=' "$unit")
  holds "$QUAXEL_SOURCE/docs/running.md" "${execstart//$quaxel//usr/bin/quaxel}" || fail "docs/running.md lacks $execstart"
  # The units as systemd reads them, for the instance "nightly".
  if command -v systemd-analyze > /dev/null; then
    cp "$unit" "$work/quaxel-task@nightly.service"
    cp "$timer" "$work/quaxel-task@nightly.timer"
    systemd-analyze --user verify --man=no "$work/quaxel-task@nightly.service" "$work/quaxel-task@nightly.timer"
  fi
  service_account
  task_file nightly
  # The service's run as systemd makes it: the credential copied into the
  # run's own credentials folder, readable by the run alone, and the words of
  # ExecStart with their specifiers (%E the user's configuration folder, %h
  # the home, %i the instance, %d the credentials folder) expanded one by one.
  run_unit() {
    local instance=$1 credentials="$work/credentials/quaxel-task@$1.service" words=() word
    mkdir -p "$credentials"
    chmod 700 "$credentials"
    local load
    load=$(sed -n 's/^LoadCredential=//p' "$unit")
    [ -n "$load" ] || fail "the unit loads no credential"
    local name=${load%%:*} source=${load#*:}
    source=${source//%E/$HOME/.config}
    source=${source//%h/$HOME}
    install -m 0400 "$source" "$credentials/$name"
    read -r -a words <<< "$(sed -n 's/^ExecStart=//p' "$unit")"
    local expanded=()
    for word in "${words[@]}"; do
      word=${word//%E/$HOME/.config}
      word=${word//%h/$HOME}
      word=${word//%i/$instance}
      word=${word//%d/$credentials}
      expanded+=("$word")
    done
    [ "${expanded[0]}" = "$quaxel" ] || fail "the unit starts ${expanded[0]}, not the installed $quaxel"
    "${expanded[@]}"
  }
  run_unit nightly > "$work/out" 2> "$work/err" || { cat "$work/out" "$work/err"; fail "the unit's ExecStart"; }
  holds "$work/out" "выполнено: строка 2: EXECUTETEST GENERATORS" || fail "the unit's protocol: $(cat "$work/out")"
  # A run that fails says why on standard error, which the journal keeps.
  if run_unit missing > "$work/out" 2> "$work/err"; then fail "a missing task file ran"; fi
  holds "$work/err" "ОШИБКА: Файл <$config/tasks/missing.qx> не найден" || fail "the failure is not on standard error: $(cat "$work/err")"
  ;;
cron)
  # The crontab line of docs/running.md, run as cron runs it: by /bin/sh with
  # a bare environment (HOME, LOGNAME, SHELL, the default PATH; and the
  # case's own temporary folders), the package's /usr/bin/quaxel being this
  # prefix's.
  line=$(grep -E '^    [0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ .*quaxel' "$QUAXEL_SOURCE/docs/running.md" | head -n 1)
  [ -n "$line" ] || fail "docs/running.md has no crontab line"
  command=$(sed -E 's/^ +([^ ]+ +){5}//' <<< "$line")
  command=${command//\/usr\/bin\/quaxel/$quaxel}
  service_account
  task_file nightly
  mkdir -p "$HOME/quaxel/LOGS"
  env -i HOME="$HOME" LOGNAME="$(id -un)" SHELL=/bin/sh PATH=/usr/bin:/bin TMPDIR="$TMPDIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    /bin/sh -c "$command" > "$work/mail" 2>&1 || { cat "$work/mail"; fail "the crontab line: $command"; }
  log="$HOME/quaxel/LOGS/nightly.log"
  [ -f "$log" ] && holds "$log" "выполнено: строка 2: EXECUTETEST GENERATORS" || fail "the crontab line's protocol is not in $log"
  [ ! -s "$work/mail" ] || fail "a run that went well mailed: $(cat "$work/mail")"
  # A run that fails mails why.
  rm "$config/tasks/nightly.qx"
  env -i HOME="$HOME" LOGNAME="$(id -un)" SHELL=/bin/sh PATH=/usr/bin:/bin TMPDIR="$TMPDIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    /bin/sh -c "$command" > "$work/mail" 2>&1 || true
  holds "$work/mail" "ОШИБКА: Файл <$config/tasks/nightly.qx> не найден" || fail "a failed run mailed: $(cat "$work/mail")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
