#!/usr/bin/env bash
# Checks of the installed tree, one per call: installed_tree_test.sh CHECK. The install itself is the
# "stage" check, which the others need (CTest runs it first, once). Every check uses what a user of the
# install has: the staged files, pkg-config, CMake, the desktop's validators.
# Environment: SOURCE (the source tree), BUILD (the build tree), STAGE (the install prefix to use),
# KORVANE (the built executable, the reference every render is held to), and in a sanitizer build
# KORVANE_PRELOAD (the sanitizer's runtime, which a program that was not built with it must load first
# to use the library).
set -euo pipefail
check=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-installed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# grep that reads its whole input: with pipefail, `grep -q` leaving early can fail the writer with
# SIGPIPE and so the whole pipeline, whatever grep found.
contains() { grep "$@" > /dev/null; }

# Runs a program that loads the library but was built outside the project.
with_library() {
  if [[ -n ${KORVANE_PRELOAD:-} ]]; then
    LD_PRELOAD=$KORVANE_PRELOAD ASAN_OPTIONS=detect_leaks=0 "$@"
  else
    "$@"
  fi
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The compositions of the table, each followed by what `korvane render` wrote for it (made once by the
# stage check; a silent composition has no file).
expected_dir=$BUILD/installed-expected
table_arguments() {
  local input
  for input in "$SOURCE"/fuzz/corpus/parameter_file_replace/*.krva; do
    [[ $(basename "$input") == damaged-* ]] && continue
    printf '%s\n%s\n' "$input" "$expected_dir/$(basename "$input" .krva).wav"
  done
}

check_stage() {
  rm -rf "$STAGE" "$expected_dir"
  cmake --install "$BUILD" --prefix "$STAGE" >/dev/null
  [[ -x $STAGE/bin/korvane ]] || fail "no executable installed"
  mkdir -p "$expected_dir"
  local input name
  while read -r input && read -r name; do
    "$KORVANE" render "$input" -o "$name" 2>/dev/null || [[ $? -eq 3 ]]
  done < <(table_arguments)
}

check_pkgconfig() {
  export PKG_CONFIG_PATH="$STAGE/lib/pkgconfig"
  local libdir
  libdir=$(pkg-config --variable=libdir korvane)
  # shellcheck disable=SC2046
  cc -Wall -Wextra -Werror -o "$scratch/render_table" "$SOURCE/tests/install/consumer/render_table.c" \
    $(pkg-config --cflags --libs korvane) -Wl,-rpath,"$libdir"
  mapfile -t arguments < <(table_arguments)
  with_library "$scratch/render_table" "${arguments[@]}"
  # ldd's whole list first: grep -q leaves at the first match, and ldd writing on into the closed
  # pipe would fail the pipeline.
  [[ $(ldd "$scratch/render_table") == *"$libdir/libkorvane.so.0"* ]] || fail "not linked to the staged library"
}

check_find_package() {
  cmake -S "$SOURCE/tests/install/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$STAGE" \
    -DKORVANE_EXAMPLES_DIR="$SOURCE/examples" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/consumer" -j 2 >/dev/null
  mapfile -t arguments < <(table_arguments)
  with_library "$scratch/consumer/render_table_shared" "${arguments[@]}"
  "$scratch/consumer/render_table_static" "${arguments[@]}"
  if ldd "$scratch/consumer/render_table_static" | contains libkorvane; then
    fail "the static build loads libkorvane.so"
  fi

  local input=$SOURCE/fuzz/corpus/parameter_file_replace/three-fire-vol-eq.krva
  with_library "$scratch/consumer/examples/render_to_wav" "$input" "$scratch/example.wav"
  "$KORVANE" render "$input" -o "$scratch/reference.wav"
  cmp "$scratch/example.wav" "$scratch/reference.wav"
  if [[ -x $scratch/consumer/examples/play ]]; then
    SDL_AUDIODRIVER=dummy with_library timeout 20 "$scratch/consumer/examples/play" "$input"
  fi
}

# A C program and nothing else: the static library from the install brings the C++ runtime it needs.
check_find_package_c() {
  cmake -S "$SOURCE/tests/install/consumer_c" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$STAGE" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/consumer" -j 2 >/dev/null
  mapfile -t arguments < <(table_arguments)
  "$scratch/consumer/render_table_static" "${arguments[@]}"
}

# The source as a game's build takes it in: configured as a part of the game, it builds the sound core
# and the C library alone, under the names Korvane::korvane and Korvane::korvane_static.
check_no_extra_targets() {
  local targets
  targets=$(cmake --build "$1" --target help)
  grep -qE '^\.\.\. korvane_library_static( |$)' <<<"$targets" || fail "no static library in $1"
  if grep -E '^\.\.\. (korvane|korvane_cli|korvane_editor|test_[a-z]+)( |$)' <<<"$targets"; then
    fail "a game's build of Korvane builds more than the library"
  fi
}

check_vendored() {
  local game=$scratch/game
  mkdir -p "$game/third_party"
  cp "$SOURCE"/tests/install/games/vendored/* "$game/"
  ln -s "$SOURCE" "$game/third_party/korvane"
  cmake -S "$game" -B "$game/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$game/build" -j "${KORVANE_JOBS:-2}" >/dev/null
  check_no_extra_targets "$game/build"
  local input=$SOURCE/fuzz/corpus/parameter_file_replace/three-wood-metal-electric.krva
  "$KORVANE" render "$input" -o "$scratch/reference.wav"
  local program
  for program in game game_static; do
    with_library "$game/build/$program" "$input" "$scratch/$program.wav"
    cmp "$scratch/$program.wav" "$scratch/reference.wav"
  done
  [[ $(ldd "$game/build/game") == *"$game/build/third_party/korvane/capi/libkorvane.so.0"* ]] ||
    fail "the game is not linked to the library it built"
}

check_fetched() {
  local archive=$scratch/korvane-source.tar.gz
  tar -C "$SOURCE" --exclude=./.git --exclude='./build*' -czf "$archive" .
  cmake -S "$SOURCE/tests/install/games/fetched_c" -B "$scratch/fetched" -DCMAKE_BUILD_TYPE=Release \
    -DKORVANE_ARCHIVE_URL="file://$archive" >/dev/null
  cmake --build "$scratch/fetched" -j "${KORVANE_JOBS:-2}" >/dev/null
  check_no_extra_targets "$scratch/fetched"
  mapfile -t arguments < <(table_arguments)
  "$scratch/fetched/render_table" "${arguments[@]}"
}

check_python() {
  mapfile -t arguments < <(table_arguments)
  # The whole table under the first interpreter; under the other, a few files show the module works
  # there too.
  local python
  for python in python3 /usr/bin/python3; do
    command -v "$python" >/dev/null || continue
    PYTHONPATH="$STAGE/lib/python3/dist-packages" with_library "$python" "$SOURCE/tests/install/python_check.py" \
      "$STAGE" "$SOURCE/fuzz/corpus/parameter_file_replace" "$KORVANE" "${arguments[@]}" ||
      fail "the Python module under $python"
    arguments=("${arguments[@]:0:6}")
  done
  # The type hints as a strict checker reads them, in the module and in a program that uses it.
  if /usr/bin/python3 -m mypy --version >/dev/null 2>&1; then
    (cd "$scratch" && MYPYPATH="$STAGE/lib/python3/dist-packages" /usr/bin/python3 -m mypy --strict \
      --cache-dir "$scratch/mypy-cache" "$SOURCE/tests/install/python_typed_use.py") || fail "mypy --strict"
  fi
}

# A fresh virtual environment, offline: pip builds the wheel from a copy of the source with Debian's
# setuptools and wheel, the library inside it, and the module renders the command line's bytes.
check_pip() {
  mkdir -p "$scratch/source"
  tar -C "$SOURCE" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$scratch/source" -xf -
  /usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
  KORVANE_JOBS=${KORVANE_JOBS:-2} "$scratch/venv/bin/pip" install --quiet --no-index --no-build-isolation \
    "$scratch/source" >"$scratch/pip.log" 2>&1 || fail "pip install: $(tail -5 "$scratch/pip.log")"
  local site
  site=$("$scratch/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
  [[ -f $site/korvane/libkorvane.so.0 ]] || fail "the wheel holds no library"
  mapfile -t arguments < <(table_arguments)
  (cd "$scratch" && KORVANE_WHEEL=1 with_library "$scratch/venv/bin/python" "$SOURCE/tests/install/python_check.py" "$site" \
    "$SOURCE/fuzz/corpus/parameter_file_replace" "$KORVANE" "${arguments[@]}") || fail "the module from pip"
}

check_desktop() {
  desktop-file-validate "$STAGE"/share/applications/*.desktop
  appstreamcli validate --no-net "$STAGE"/share/metainfo/*.metainfo.xml
  local size
  for size in 16 22 24 32 48 64 128 256 512; do
    local icon=$STAGE/share/icons/hicolor/${size}x$size/apps/org.korvane.Korvane.png
    [[ $(file --brief "$icon") == "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced" ]] ||
      fail "icon $icon: $(file --brief "$icon")"
  done
}

check_manual() {
  local page=$STAGE/share/man/man1/korvane.1.gz
  zcat "$page" | cmp - "$SOURCE/docs/korvane.1" || fail "the installed manual page differs from docs/korvane.1"
  MANWIDTH=80 man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt"
  [[ ! -s $scratch/warnings.txt ]] || fail "man warns: $(cat "$scratch/warnings.txt")"
  # Every command and option that the program's help and each command's own help name is in the page.
  local help command word
  help=$("$KORVANE" --help)
  for command in $(grep -oE '^ +korvane [a-z]+' <<<"$help" | awk '{print $2}' | sort -u); do
    help+=$'\n'"korvane $command"$'\n'"$("$KORVANE" "$command" --help)"
  done
  for word in $(grep -oE '(^|[ [|])(-[a-z]|--[a-z-]+[a-z]|korvane [a-z]+)' <<<"$help" |
    sed -E 's/^[ [|]//; s/^korvane //' | sort -u); do
    grep -qF -- "$word" "$scratch/page.txt" || fail "the manual page does not mention $word"
  done
}

check_mime() {
  mkdir -p "$scratch/share/mime/packages"
  cp "$STAGE"/share/mime/packages/*.xml "$scratch/share/mime/packages/"
  update-mime-database "$scratch/share/mime"
  # Named so that no extension gives it away: only its first bytes can.
  cp "$SOURCE/fuzz/corpus/parameter_file_replace/one-wood.krva" "$scratch/sound-without-extension"
  local type
  type=$(XDG_DATA_DIRS="$scratch/share" xdg-mime query filetype "$scratch/sound-without-extension")
  [[ $type == application/x-korvane ]] || fail "xdg-mime says $type"
  printf 'RIFF' >"$scratch/not-a-sound"
  type=$(XDG_DATA_DIRS="$scratch/share" xdg-mime query filetype "$scratch/not-a-sound")
  [[ $type != application/x-korvane ]] || fail "any file is taken for a parameter file"
}

check_symbols() {
  local library=$STAGE/lib/libkorvane.so.0
  objdump -p "$library" | contains -E 'SONAME +libkorvane\.so\.0$' || fail "soname"
  # Defined dynamic symbols other than the version node: each must be korvane_.
  local foreign
  foreign=$(nm -D --defined-only "$library" | awk '$2 != "A" && $3 !~ /^korvane_/')
  [[ -z $foreign ]] || fail "exported beside the C API: $foreign"
  nm -D --defined-only "$library" | contains ' T korvane_render_wav' || fail "no korvane_render_wav"
  # Every symbol with its version, as the Debian symbols file lists them (dpkg-gensymbols holds the
  # package build to the same list).
  local exported listed
  exported=$(nm -D --defined-only --with-symbol-versions "$library" | awk '{sub(/@@/, "@", $3); print $3}' |
    sed -E 's/^(KORVANE_[0-9.]+)$/\1@\1/' | sort)
  listed=$(awk '/^ / {print $1}' "$SOURCE/packaging/debian/libkorvane0.symbols" | sort)
  [[ $exported == "$listed" ]] || fail "exported symbols differ from libkorvane0.symbols: $(diff <(echo "$listed") <(echo "$exported"))"
  if ldd "$library" | contains -i sdl; then fail "the library links SDL"; fi
}

check_completion() {
  # The build made it from the option tables; the tree's copy is held to the same.
  cmp "$STAGE/share/bash-completion/completions/korvane" "$SOURCE/packaging/korvane.bash-completion" ||
    fail "the installed completion differs from packaging/korvane.bash-completion"
  mkdir -p "$scratch/files/sounds" && cd "$scratch/files"
  touch a.krva b.wav
  # shellcheck disable=SC1091
  source "$STAGE/share/bash-completion/completions/korvane"
  candidates() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _korvane
    printf '%s ' "${COMPREPLY[@]}"
  }
  [[ $(candidates korvane re) == "render " ]] || fail "commands: $(candidates korvane re)"
  [[ $(candidates korvane render "") == "a.krva sounds " ]] || fail "render: $(candidates korvane render "")"
  [[ $(candidates korvane import "") == "b.wav sounds " ]] || fail "import: $(candidates korvane import "")"
  [[ $(candidates korvane import b.wav --i) == "--into " ]] || fail "import options"
  [[ $(candidates korvane render a.krva --format o) == "ogg opus " ]] || fail "formats"
  [[ $(candidates korvane info "") == "a.krva b.wav sounds " ]] || fail "info: $(candidates korvane info "")"
}

# The installed executable finds the match's library where the install put it, and the WAV it writes
# beside the match is what a render of the match writes.
check_match() {
  local recording=$scratch/recording.wav
  "$KORVANE" render "$SOURCE/fuzz/corpus/parameter_file_replace/three-swing-explosion-magic.krva" -o "$recording"
  "$STAGE/bin/korvane" match "$recording" -o "$scratch/matched.krva" --seconds 0.1 --elements 1 >/dev/null ||
    fail "the installed match failed"
  "$STAGE/bin/korvane" render "$scratch/matched.krva" -o "$scratch/matched-again.wav"
  cmp "$scratch/matched.wav" "$scratch/matched-again.wav" || fail "the match's WAV is not its render"
}

# A build without the editor configures the command line and the library and never looks for SDL.
check_no_editor() {
  cmake -S "$SOURCE" -B "$scratch/no-editor" -DKORVANE_BUILD_EDITOR=OFF -DKORVANE_BUILD_TESTS=OFF >/dev/null
  if grep -E '^SDL2[A-Za-z_]*(DIR|INCLUDE|LIBRARY)' "$scratch/no-editor/CMakeCache.txt"; then
    fail "SDL was looked for"
  fi
  local targets
  targets=$(cmake --build "$scratch/no-editor" --target help)
  local target
  for target in korvane korvane_library korvane_library_static; do
    grep -qE "^\.\.\. $target( |$)" <<<"$targets" || fail "no target $target"
  done
  if grep -qE '^\.\.\. korvane_(editor|shell)( |$)' <<<"$targets"; then fail "the editor is built"; fi
}

"check_$check"
