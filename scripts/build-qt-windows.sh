#!/bin/sh
# Builds Qt 6 for Windows x86-64 with MinGW-w64 from Debian's own qt6-base source package, of
# the same version as the host's Qt, whose tools (moc, rcc, uic) it uses: only what the window
# and its tests use (Core, Gui, Widgets, Test, the Windows platform and style plugins), every
# other module and feature configured off. The result is kept in a cache folder outside the
# work tree, named after the version and a hash of the configuration (the options below, the
# toolchain file, the compiler), so that it is built once per machine and configuration:
#   ${KELVARO_CACHE:-$HOME/.cache/kelvaro}/qt6-mingw-<version>-<hash>
# Prints that folder (the CMAKE_PREFIX_PATH for the Windows build) on its last line.
# KELVARO_QT_JOBS sets the build's parallel jobs (all processors by default).
# Adds a deb-src line for Debian's archive when the system has none (apt-get source needs it).
# Two runs at once build it once: one builds under a lock while the other waits for it. It is
# built and installed in a folder of the run's own and renamed into place whole (with its
# .complete), so that no run ever sees or removes a half-made one that another run uses.
set -e
cd "$(dirname "$0")/.."
root="$(pwd)"
cache="${KELVARO_CACHE:-$HOME/.cache/kelvaro}"
version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
upstream="$(echo "$version" | sed 's/^[0-9]*://; s/+.*//; s/-[^-]*$//')"

# Optimised for size, which also compiles faster than for speed (the window's work is the
# list's, not Qt's painting). What the window does not use is off: the other modules; OpenGL
# (INPUT_opengl=no, as configure's -no-opengl, which also drops dynamic OpenGL), Vulkan and
# Direct2D (the raster engine paints), and with it the DirectWrite 3 font database, which Qt
# builds only with Direct2D (the GDI one draws); FreeType (Windows' own font engines draw;
# without it no offscreen platform is built, which the Windows tests do not use); image
# formats but PNG and BMP; the PDF, ODF and Markdown readers and writers; the widgets and
# dialogs that no window of ours shows. Debian strips the sources of the tablet and
# accessibility support, so both are off.
options="
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DBUILD_SHARED_LIBS=ON
  -DFEATURE_accessibility=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_optimize_size=ON
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF
  -DFEATURE_directwrite3=OFF
  -DFEATURE_freetype=OFF
  -DFEATURE_imageformatplugin=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_movie=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_sessionmanager=OFF -DFEATURE_systemtrayicon=OFF -DFEATURE_undocommand=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_wizard=OFF -DFEATURE_colordialog=OFF
  -DFEATURE_fontdialog=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_columnview=OFF
  -DFEATURE_keysequenceedit=OFF -DFEATURE_commandlinkbutton=OFF -DFEATURE_toolbox=OFF
  -DFEATURE_syntaxhighlighter=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_jalalicalendar=OFF -DFEATURE_islamiccivilcalendar=OFF
"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
hash="$( { echo "$version" $options; cat "$toolchain"; x86_64-w64-mingw32-g++-posix --version; } |
  sha256sum | cut -c1-12)"
prefix="$cache/qt6-mingw-$upstream-$hash"
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi  # built while this run waited

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $SUDO tee /etc/apt/sources.list.d/kelvaro-deb-src.sources >/dev/null
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

work="$(mktemp -d "$cache/qt6-mingw-build.XXXXXX")"
trap 'echo "$0: failed; the logs are in $work" >&2' EXIT
(cd "$work" && apt-get source -qq "qt6-base=$version" >/dev/null)
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')"

# $options is split into its words on purpose.
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  $options \
  >"$work/configure.log"
cmake --build "$work/build" -j"${KELVARO_QT_JOBS:-$(nproc)}" >"$work/build.log"
DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
staged="$work/stage$prefix"
# Qt's DLLs use MinGW's C++ runtime DLLs: they go beside them.
for dll in /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libgcc_s_seh-1.dll \
  /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libstdc++-6.dll /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
  cp "$dll" "$staged/bin/"
done
touch "$staged/.complete"
# An incomplete one (of a run that was stopped) is used by no run: it goes with the work folder.
[ ! -e "$prefix" ] || mv "$prefix" "$work/incomplete"
mv "$staged" "$prefix"
trap - EXIT
rm -rf "$work"
echo "$prefix"
