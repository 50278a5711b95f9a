#!/bin/sh
# Makes the noted_rx410n fixtures of the workbook tests from noted_rx410n.txt,
# a measurement file the program saved (a simulated RX410N): the note
# "lamp 7, kitchen" typed in C1 (noted_rx410n_c1.txt), that sheet saved by
# LibreOffice as .xlsx and .xls, and the .xlsx saved again by it as tab text
# (noted_rx410n_c1_tabs.txt: every row ends in a TAB, LF line ends). Needs
# Debian's LibreOffice (libreoffice-calc-nogui). Run by hand; the outputs are
# committed and the tests do not run this script.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
office() {
  soffice -env:UserInstallation="file://$work/profile" --headless "$@" >/dev/null
}
tabs='Text - txt - csv (StarCalc):9,,76,1'
awk 'NR == 1 { sub(/\r$/, ""); printf "%s\tlamp 7, kitchen\r\n", $0; next } { print }' \
  "$here/noted_rx410n.txt" >"$here/noted_rx410n_c1.txt"
office --infilter="$tabs" --convert-to xlsx --outdir "$work" "$here/noted_rx410n_c1.txt"
office --infilter="$tabs" --convert-to xls --outdir "$work" "$here/noted_rx410n_c1.txt"
office --convert-to "txt:$tabs" --outdir "$work/tabs" "$work/noted_rx410n_c1.xlsx"
cp "$work/noted_rx410n_c1.xlsx" "$work/noted_rx410n_c1.xls" "$here/"
cp "$work/tabs/noted_rx410n_c1.txt" "$here/noted_rx410n_c1_tabs.txt"
