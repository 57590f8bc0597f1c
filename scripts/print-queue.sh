#!/usr/bin/env bash
# Readies real printing for the printing tests: starts the print service when it is not
# running and adds the PDF queue VelmoraPDF (files land in ~/PDF). The tests send their
# job to it by PRINTER=VelmoraPDF, so the machine's own default printer stays as it is.
# Runs under CI=true or VELMORA_PRINT_TEST=1 only; elsewhere the printing tests skip.
set -euo pipefail
if [ "${CI:-}" != "true" ] && [ "${VELMORA_PRINT_TEST:-}" != "1" ]; then
  exit 0
fi
if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  echo "print-queue: cups is not installed (scripts/install-deps.sh); printing tests will skip" >&2
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  "${sudo_cmd[@]}" cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi
if ! lpstat -p VelmoraPDF >/dev/null 2>&1; then
  "${sudo_cmd[@]}" lpadmin -p VelmoraPDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E
fi
# The default PostScript step loses the text of embedded fonts; cairo's keeps it readable
# by pdftotext, which the test uses to find the pupil's name.
"${sudo_cmd[@]}" lpadmin -p VelmoraPDF -o pdftops-renderer-default=pdftocairo
lpstat -p VelmoraPDF
