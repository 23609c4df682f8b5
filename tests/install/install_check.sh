#!/usr/bin/env bash
# install_check.sh CHECK BUILD_DIR APP_ID VERSION
# One check of what `cmake --install` puts in place, as a user of a Debian desktop meets it.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool it needs is not installed).
set -euo pipefail

check=$1 build=$2 id=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() {
  command -v "$1" >/dev/null || { echo "skipped: $1 is not installed (Debian package $2)"; exit 77; }
}

# What the package installs, relative to the prefix.
expected_files() {
  local size
  printf '%s\n' bin/vornikel bin/vornikel-cli \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" "share/mime/packages/$id.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    share/man/man1/vornikel.1.gz share/man/man1/vornikel-cli.1.gz \
    share/bash-completion/completions/vornikel-cli \
    share/doc/vornikel/copyright share/doc/vornikel/changelog.gz
  for size in 16 22 24 32 48 64 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
}

# Installs into $work/root with DESTDIR and prefix /usr; sets $usr.
install_usr() {
  DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
  usr=$work/root/usr
}

png_size() {  # the width and height in a PNG's header
  local b
  read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

case $check in
tree)
  # With DESTDIR and without, the same files land under the prefix, and nothing else.
  install_usr
  cmake --install "$build" --prefix "$work/opt" >/dev/null
  for prefix in "$usr" "$work/opt"; do
    diff -u <(expected_files | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
      fail "installed files under $prefix differ from the list"
  done
  [ -x "$usr/bin/vornikel" ] && [ -x "$usr/bin/vornikel-cli" ] || fail "the binaries are not executable"
  for png in "$usr"/share/icons/hicolor/*/apps/"$id.png"; do
    dir=${png%/apps/*}
    [ "$(png_size "$png")" = "${dir##*/}" ] || fail "$png is $(png_size "$png")"
  done
  ;;

desktop_entry)
  need desktop-file-validate desktop-file-utils
  install_usr
  entry=$usr/share/applications/$id.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate"
  exec_line=$(grep '^Exec=' "$entry")
  [ "$exec_line" = "Exec=vornikel %F" ] || fail "$exec_line"
  [ "$(grep '^Icon=' "$entry")" = "Icon=$id" ] || fail "the entry's icon is not $id"
  [ -f "$usr/share/icons/hicolor/48x48/apps/$id.png" ] || fail "no icon $id installed"
  grep -qx 'Categories=Development;' "$entry" || fail "Categories"
  grep -q '^Comment=.*syntaxiskleuring' "$entry" || fail "no Dutch Comment"
  grep -q '^Comment\[en\]=' "$entry" || fail "no English Comment"
  mime=$(sed -n 's/^MimeType=//p' "$entry")
  [ "$mime" = "text/x-pascal;" ] || fail "MimeType=$mime"
  # The type must be one the desktop knows, or files never offer "open with".
  if [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
    grep -q '<mime-type type="text/x-pascal">' /usr/share/mime/packages/freedesktop.org.xml ||
      fail "shared-mime-info has no text/x-pascal"
  fi
  ;;

mime)
  # The installed globs beside Debian's own database, looked up as a desktop looks up a file's type.
  need update-mime-database shared-mime-info
  need gio libglib2.0-bin
  install_usr
  package=$usr/share/mime/packages/$id.xml
  mkdir -p "$work/share/mime/packages" "$work/files"
  cp "$package" "$work/share/mime/packages/"
  if [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
    cp /usr/share/mime/packages/freedesktop.org.xml "$work/share/mime/packages/"
  fi
  XDG_DATA_DIRS=$work/share update-mime-database "$work/share/mime" 2>"$work/err" ||
    fail "update-mime-database: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "update-mime-database warns: $(cat "$work/err")"
  type_of() {
    echo 'unit U;' >"$work/files/$1"
    XDG_DATA_DIRS=$work/share XDG_DATA_HOME=$work/none gio info -a standard::content-type "$work/files/$1" |
      sed -n 's/^ *standard::content-type: //p'
  }
  for name in unit.pas unit.pp UNIT.PP project.dpr project.lpr; do
    [ "$(type_of "$name")" = text/x-pascal ] || fail "$name is $(type_of "$name"), not text/x-pascal"
  done
  # Forms may be binary, and include files belong to many languages.
  for name in form.dfm form.lfm defs.inc; do
    [ "$(type_of "$name")" != text/x-pascal ] || fail "$name is taken for Pascal source"
  done
  # Every type the package file adds globs to is one the desktop entry opens.
  mime=$(sed -n 's/^MimeType=//p' "$usr/share/applications/$id.desktop")
  for type in $(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$package"); do
    [[ ";$mime" == *";$type;"* ]] || fail "the desktop entry does not open $type (MimeType=$mime)"
  done
  ;;

metainfo)
  need appstreamcli appstream
  install_usr
  meta=$usr/share/metainfo/$id.metainfo.xml
  appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
  grep -q "<id>$id</id>" "$meta" || fail "the component id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "launchable"
  [ -f "$usr/share/applications/$id.desktop" ] || fail "the launchable entry is not installed"
  for binary in vornikel vornikel-cli; do
    grep -q "<binary>$binary</binary>" "$meta" || fail "does not provide $binary"
  done
  grep -q '<p xml:lang="en">' "$meta" && grep -q '<p>' "$meta" || fail "description not in Dutch and English"
  ;;

manual_pages)
  need groff groff-base
  need lexgrog man-db
  install_usr
  for name in vornikel vornikel-cli; do
    page=$usr/share/man/man1/$name.1.gz
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -ww -k -man -Tutf8 -z 2>&1)
    [ -z "$warnings" ] || fail "$name.1: $warnings"
    whatis=$(lexgrog "$page") || fail "$name.1 has no NAAM line: $whatis"
    # Not `cmd | grep -q` here and below: grep stops at the first match, and under pipefail the writer's
    # SIGPIPE then failed the check now and then, when the machine was busy.
    for section in NAAM OVERZICHT BESCHRIJVING AFSLUITSTATUS; do
      grep -q "^\.SH $section\$" <<<"$(zcat "$page")" || fail "$name.1 has no section $section"
    done
  done
  # The command line's page follows its --help: every option there is on the page.
  text=$(zcat "$usr/share/man/man1/vornikel-cli.1.gz" | LC_ALL=C.UTF-8 groff -man -Tascii -k -P-c -P-b -P-u 2>/dev/null)
  for option in $("$build/vornikel-cli" --help | grep -oE '^ +-[-a-z, ]*' | grep -oE -- '--?[a-z]+'); do
    grep -qe "$option" <<<"$text" || fail "vornikel-cli.1 lacks $option"
  done
  grep -q 'vornikel-cli --rtf' <<<"$(grep -A1 '^OVERZICHT' <<<"$text")" ||
    fail "vornikel-cli.1: the synopsis is not the usage line"
  grep -q '^ *0 alles omgezet' <<<"$(tr -s ' ' <<<"$text")" ||
    fail "vornikel-cli.1: the exit statuses are not in their section"
  ;;

completion)
  [ -f /usr/share/bash-completion/bash_completion ] ||
    { echo "skipped: bash-completion is not installed"; exit 77; }
  install_usr
  mkdir -p "$work/src/sub"
  touch "$work/src/unit.pas" "$work/src/notes.txt" "$work/src/mine.theme"
  # Each line: the command line so far, then what the completion must offer for its last word.
  cd "$work/src"
  PATH=$usr/bin:$PATH bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    offers() {  # offers WORDS... : EXPECTED...
      local words=() w
      while [ "$1" != : ]; do words+=("$1"); shift; done; shift
      COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1))
      COMP_LINE="${words[*]}" COMP_POINT=${#COMP_LINE} COMPREPLY=()
      _vornikel_cli vornikel-cli "${words[-1]}" "${words[-2]}"
      for w in "$@"; do
        printf "%s\n" "${COMPREPLY[@]}" | grep -qxF -- "$w" ||
          { echo "FAIL: after \"${words[*]}\" no $w in: ${COMPREPLY[*]}" >&2; exit 1; }
      done
    }
    offers vornikel-cli --r : --rtf --recursive
    offers vornikel-cli --h : --html --help
    offers vornikel-cli -- : --rtf --html --mask --stdout --output-dir --jobs
    offers vornikel-cli --html -d "" : sub
    offers vornikel-cli --html --output-dir s : sub
    offers vornikel-cli --rtf "" : unit.pas notes.txt sub
    offers vornikel-cli --html u : unit.pas
    offers vornikel-cli --rtf -j "" : 1
    offers vornikel-cli --mask "" : "'\''*.pas;*.dpr'\''" "'\''*.pas;*.pp;*.dpr;*.lpr;*.inc'\''" "'\''*.*'\''"
    offers vornikel-cli --mask "'\''*.t" : "'\''*.txt'\''"
    offers vornikel-cli --html --pascal=o : objfpc
    offers vornikel-cli --html --pascal "" : unit.pas sub
    offers vornikel-cli --html --style "" : klassiek zwartwit donker mine.theme sub
    offers vornikel-cli --html --style d : donker
    offers vornikel-cli --rtf --si : --size
    offers vornikel-cli --l : --latex --line-numbers
    offers vornikel-cli --latex --no : --no-wrap
    offers vornikel-cli --a : --ansi
    offers vornikel-cli --ansi=t : truecolor
    offers vornikel-cli --ansi "" : unit.pas sub
  ' bash "$usr/share/bash-completion/completions/vornikel-cli"
  ;;

start)
  # From the installed binaries, with no display at all: the answers come on standard output.
  install_usr
  for program in vornikel vornikel-cli; do
    for option in --version --help; do
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/$program" "$option" 2>"$work/err") ||
        fail "$program $option: exit status $?: $(cat "$work/err")"
      [ ! -s "$work/err" ] || fail "$program $option wrote to standard error: $(cat "$work/err")"
      case $option in
        --version) [ "$out" = "$program $version" ] || fail "$program --version: $out" ;;
        --help) [[ $out == "Gebruik: $program "* ]] || fail "$program --help: ${out%%$'\n'*}" ;;
      esac
    done
  done
  ;;

package)
  need cpack cmake
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  arch=$(dpkg --print-architecture)
  (cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$work/pkg/vornikel_${version}_$arch.deb
  [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/pkg")"
  diff -u <(expected_files | sed 's|^|./usr/|' | sort) <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort) ||
    fail "the package's files differ from the list"
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in xdg-utils fonts-liberation libc-l10n libqt6widgets6 libc6 libstdc++6; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
  done
  for field in Maintainer Description Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = vornikel ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" || fail "lintian reports errors"
  else
    echo "lintian is not installed: not run"
  fi
  ;;

*)
  fail "unknown check $check"
  ;;
esac
echo "passed: $check"
