#!/bin/sh
# Unpacks the Debian package into a scratch root, the way dpkg would put it in place but under a
# folder of its own, and uses it from there (use-installed.sh): the installed program finds its
# shipped lists and window module relative to itself, wherever the tree is.
# Usage: package-install.sh PACKAGE_DIR SOURCE_DIR BUILT_PROGRAM PROJECT_VERSION
# From the environment: the layout, as layout.sh takes it.
set -eu
packages=$1 source=$2 built=$3 project_version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "installed package: $*" >&2; exit 1; }

set -- "$packages"/brackenfold_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "no single package in $packages: $*"
root=$tmp/root
dpkg-deb -x "$1" "$root"
answer=$(env -u BRACKENFOLD_HOME "$root/usr/$BF_BINDIR/brackenfold" --version) || fail "--version failed"
case $answer in
*"$project_version"*) ;;
*) fail "--version says '$answer', not $project_version" ;;
esac
sh "$(dirname "$0")/use-installed.sh" "$root/usr" "$source" "$built"
