#!/bin/sh
# Installs what is missing (scripts/build.sh runs scripts/install-deps.sh), builds into build/,
# and opens the window in examples/, where "Yeniden Oku" loads the example list PLU.CSV and
# "Dosya Hazirla-Gonder" writes PLUDAT there and starts the example gonder.bat.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open." >&2
  echo "run.sh: the same export works without one:  build/bin/kelvaro-cli export examples/PLU.CSV" >&2
  exit 1
fi

# The window reads its list path from Ayarlar.ini beside the executable; without that file it
# reads PLU.CSV from the current directory, which is the example list.
settings=build/bin/Ayarlar.ini
example=yes
if [ -f "$settings" ]; then
  dy=$(sed -n 's/^[[:space:]]*[Dd][Yy][[:space:]]*=[[:space:]]*//p' "$settings" | head -n 1 \
    | tr -d '\r' | sed 's/[[:space:]]*$//; s/^"\(.*\)"$/\1/; s/^'"'"'\(.*\)'"'"'$/\1/')
  if [ "$dy" != "PLU.CSV" ]; then
    echo "run.sh: $settings names the list \"$dy\", so the window reloads that one, not examples/PLU.CSV." >&2
    echo "run.sh: delete $settings (or save PLU.CSV in \"Ayarlar\") to use the example list again." >&2
    example=no
  fi
fi
[ "$example" = yes ] && echo "run.sh: press \"Yeniden Oku\" to load examples/PLU.CSV."
cd examples
exec ../build/bin/kelvaro
