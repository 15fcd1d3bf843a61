#!/usr/bin/env bash
# What an installation puts on a machine, checked the way a desktop reads it.
#   install_test.sh files BUILD_DIR    cmake --install into a temporary prefix:
#       the desktop entry and the metainfo validate, they and the type
#       database agree on the file types, and the database built from the
#       installed types knows a .var and a .xyz file
#   install_test.sh package BUILD_DIR  cpack -G DEB into a temporary folder:
#       the package holds every installed file, its dependencies were found,
#       and its programs run
# The tools come with scripts/setup-deps.sh.
set -euo pipefail
mode=${1:?files or package}
build=$(cd "${2:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup-deps.sh"
  done
}
# The program's answer to --version where no display exists.
version_of() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$1" --version
}

desktop=share/applications/korvaline.desktop
mime=share/mime/packages/korvaline.xml
metainfo=share/metainfo/org.korvaline.Korvaline.metainfo.xml
installed=(bin/korvaline bin/korvaline-cli share/korvaline/help/HlpArtEn.hlp share/korvaline/help/HlpArtRu.hlp
  share/korvaline/help/HlpArtPl.hlp "$desktop" share/icons/hicolor/scalable/apps/korvaline.svg "$mime" "$metainfo")

check_files() {
  need desktop-file-validate appstreamcli xmllint update-mime-database gio
  local prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in "${installed[@]}"; do
    [ -f "$prefix/$f" ] || fail "$f was not installed"
  done

  # Hints count too: one of them is a second main category.
  local said
  said=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop-file-validate: $said"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
  grep -qx 'Exec=korvaline %f' "$prefix/$desktop" || fail "the desktop entry does not pass the file on"
  appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli validate"
  xmllint --noout "$prefix/$mime" || fail "xmllint $mime"

  # The desktop entry, the metainfo and the type database name the same types.
  local declared entry provided
  declared=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$prefix/$mime" | sed 's/.*type="\(.*\)"/\1/' | sort)
  entry=$(sed -n 's/^MimeType=//p' "$prefix/$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
  provided=$(xmllint --xpath '//provides/mediatype/text()' "$prefix/$metainfo" | sort)
  [ "$entry" = "$declared" ] || fail "desktop entry types [$entry] against declared [$declared]"
  [ "$provided" = "$declared" ] || fail "metainfo types [$provided] against declared [$declared]"
  [ "$(xmllint --xpath 'string(//launchable[@type="desktop-id"])' "$prefix/$metainfo")" = korvaline.desktop ] ||
    fail "the metainfo does not launch korvaline.desktop"

  # The newest release the metainfo names is this version.
  local version release
  version=$(version_of "$prefix/bin/korvaline") || fail "the installed korvaline --version"
  release=$(xmllint --xpath 'string(//releases/release[1]/@version)' "$prefix/$metainfo")
  [ "$version" = "korvaline $release" ] || fail "'$version' but the metainfo's newest release is $release"

  # The type database as the desktop builds it from the installed types,
  # asked with nothing else in its search path.
  XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" || fail "update-mime-database"
  head -c 3784 /dev/zero >"$work/a.var"
  printf '1\nan atom\nAr 0 0 0\n' >"$work/b.xyz"
  local file expected type
  for file in a.var:application/x-korvaline-configuration b.xyz:chemical/x-xyz; do
    expected=${file#*:}
    type=$(XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$prefix/share gio info -a standard::content-type "$work/${file%%:*}" |
      sed -n 's/^ *standard::content-type: //p')
    [ "$type" = "$expected" ] || fail "${file%%:*} is '$type', not $expected"
  done
}

check_package() {
  need cpack dpkg-deb dpkg-shlibdeps
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log") ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
  local debs=("$work"/out/korvaline_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single korvaline_*.deb: ${debs[*]}"
  local deb=${debs[0]}

  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  for f in "${installed[@]}"; do
    grep -qx "./usr/$f" <<<"$contents" || fail "the package lacks /usr/$f"
  done
  # Found by dpkg-shlibdeps from what the programs link.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 zlib1g; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
  done

  dpkg-deb -e "$deb" "$work/control"
  [ -x "$work/control/postrm" ] || fail "the package has no postrm"
  dpkg-deb -x "$deb" "$work/root"
  local version
  version=$(version_of "$work/root/usr/bin/korvaline") || fail "the packaged korvaline --version"
  [ "$version" = "korvaline $(dpkg-deb -f "$deb" Version)" ] || fail "'$version' in package $(dpkg-deb -f "$deb" Version)"
  "$work/root/usr/bin/korvaline-cli" --version >/dev/null || fail "the packaged korvaline-cli --version"
}

case "$mode" in
  files) check_files ;;
  package) check_package ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
