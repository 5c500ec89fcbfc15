#!/usr/bin/env bash
# Checks a built Debian package without installing it: the files it must
# hold, its fields, lintian (no errors), the desktop entries, the AppStream
# file and the manual pages.
#   check_package.sh PACKAGE.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: check_package.sh PACKAGE.deb" >&2; exit 2; }
deb=$1
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
fail() {
    echo "check_package: $*" >&2
    failed=1
}

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# The files, as `dpkg-deb --contents` lists them.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/contents"
expected=(
    /usr/bin/mavo3 /usr/bin/mavofolder /usr/bin/jconv /usr/bin/popfetch /usr/bin/smtpsend
    "/usr/lib/(.*/)?mavo3/libjcodec\.so" "/usr/lib/(.*/)?mavo3/libmailnet\.so"
    "/usr/lib/(.*/)?mavo3/libtaskhook\.so" "/usr/lib/(.*/)?mavo3/libmavoplatform\.so"
    /usr/share/applications/mavo3.desktop /usr/share/applications/mavo3-attach.desktop
    "/usr/share/metainfo/.*\.metainfo\.xml"
    /usr/share/icons/hicolor/scalable/apps/mavo3.svg
    /usr/share/doc/mavo3/copyright /usr/share/doc/mavo3/changelog.gz
    /usr/share/doc/mavo3/manual/index.html /usr/share/doc-base/mavo3-manual
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/mavo3.png")
done
for page in mavo3 mavofolder jconv popfetch smtpsend; do
    expected+=("/usr/share/man/man1/$page.1.gz" "/usr/share/man/ja/man1/$page.1.gz")
done
for f in "${expected[@]}"; do
    grep -Eqx -- "$f" "$work/contents" || fail "missing from the package: $f"
done
if grep -E '^/usr/(local|lib/mavo3/lib|include)' "$work/contents"; then
    fail "files where a package must not put them"
fi

# The fields: the version of the change log, dependencies read from the
# binaries, the fonts for Japanese text.
version=$(dpkg-deb --field "$deb" Version)
changelog=$(sed -n '1s/^mavo3 (\([^)]*\)).*/\1/p' "$root/packaging/changelog")
[ "$version" = "$changelog" ] || fail "version $version, the change log says $changelog"
depends=$(dpkg-deb --field "$deb" Depends)
for d in libqt6widgets6 libssl3 libsecret-1-0 fonts-ipafont-gothic; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

# Lintian: no errors (warnings and notes are printed).
if ! tags=$(lintian --fail-on error --display-level '>=warning' "$deb" 2>&1); then
    fail "lintian reports errors"
fi
grep -v 'running with root privileges' <<<"$tags" || true

# The desktop entries, the AppStream file and the manual pages as installed.
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root"/usr/share/applications/*.desktop || fail "desktop entries"
grep -q '^MimeType=x-scheme-handler/mailto;' "$work/root/usr/share/applications/mavo3.desktop" ||
    fail "mavo3.desktop does not handle mailto: links"
appstreamcli validate --no-net "$work/root"/usr/share/metainfo/*.metainfo.xml ||
    fail "AppStream file"
grep -q "<release version=\"$version\"" "$work/root"/usr/share/metainfo/*.metainfo.xml ||
    fail "the AppStream file has no release $version"
for page in "$work/root"/usr/share/man/man1/*.1.gz "$work/root"/usr/share/man/ja/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "${page#"$work/root"}: $warnings"
done
# The installed program answers from its own place, with its own libraries.
"$work/root/usr/bin/mavo3" --version >/dev/null || fail "the installed mavo3 does not run"
"$work/root/usr/bin/mavofolder" --version >/dev/null || fail "the installed mavofolder does not run"

[ $failed -eq 0 ] && echo "check_package: $deb is well formed"
exit $failed
