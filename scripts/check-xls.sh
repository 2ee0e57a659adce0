#!/usr/bin/env bash
# Reads the Excel 97-2003 files that the writer's tests write with
# LibreOffice Calc, as a person's spreadsheet program would, and compares the
# CSV it makes of each first sheet with the cells the test expects. Run by
# hand (not in CI): it needs libreoffice-calc-nogui.
#
#   scripts/check-xls.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
soffice=$(command -v soffice || true)
if [ -z "$soffice" ]; then
  echo "check-xls.sh: soffice not found (apt-get install libreoffice-calc-nogui)" >&2
  exit 2
fi
ninja -C "$build" analysis_xls_tests >/dev/null
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
QUAXEL_XLS_SAMPLES=$samples "$build/tests/analysis/xls/analysis_xls_tests" --gtest_brief=1 >/dev/null
failed=0
for xls in "$samples"/*.xls; do
  name=$(basename "$xls" .xls)
  "$soffice" --headless -env:UserInstallation=file://"$samples"/profile \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$samples/out" "$xls" >/dev/null 2>&1
  if diff -u "$samples/$name.expected.csv" "$samples/out/$name.csv"; then
    echo "ok: $name"
  else
    echo "DIFFERS: $name"
    failed=1
  fi
done
exit $failed
