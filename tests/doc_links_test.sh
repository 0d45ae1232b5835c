#!/usr/bin/env bash
# The documents' link check on a small tree of its own: every kind of link that leads
# nowhere is named with its line, and the links that resolve (to a file, a folder, a
# heading of the same page or of another, spelt as headings become anchors) pass.
# Usage: doc_links_test.sh PATH_TO_DOC_LINKS_SH
set -u
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  printf 'FAIL %s\n' "$1"
  failures=$((failures + 1))
}

tree=$dir/tree
mkdir -p "$tree/docs" "$tree/scripts"
: >"$tree/docs/shown.png"
: >"$tree/docs/lost.png"
: >"$tree/scripts/run.sh"
cat >"$tree/README.md" <<'EOF'
# Tamblet

## Using the windows

## Using the windows

## From a shell: `tamblet-run`, in brief

### Запуск «программы» и Ключи

![A picture](docs/shown.png) and [the guide](docs/guide.md#the-form-api-and-its-backends).
[A folder](docs/), [a script](./scripts/run.sh), [a site](https://example.test/x#y).
[Twice](#using-the-windows-1), [code](#from-a-shell-tamblet-run-in-brief),
[Cyrillic](#запуск-программы-и-ключи "with a title").
[Gone](docs/gone.md) and [no such heading](#using-windows).
`[not a link](nowhere.md)`
```
[nor this](nowhere.md)
```
[A third time](#using-the-windows-2)
[ref]: docs/guide.md#no-such-part
EOF
cat >"$tree/docs/guide.md" <<'EOF'
# The maintainer's guide

## The form API and its backends

[Back](../README.md#tamblet), [up and out](../../README.md), [a line](../scripts/run.sh#L2).
[Spaces](<../README.md#using-the-windows>)
EOF

expected=$(cat <<'LINES'
README.md:15: link to docs/gone.md: no such file
README.md:15: link to #using-windows: no heading of README.md has the anchor #using-windows
README.md:20: link to #using-the-windows-2: no heading of README.md has the anchor #using-the-windows-2
README.md:21: link to docs/guide.md#no-such-part: no heading of docs/guide.md has the anchor #no-such-part
docs/guide.md:5: link to ../../README.md: leads out of the repository
docs/guide.md:5: link to ../scripts/run.sh#L2: an anchor into a file that has no headings
docs/lost.png:1: no document shows this picture
LINES
)
got=$(bash "$check" "$tree")
status=$?
[ "$status" -eq 1 ] || fail "the tree with broken links: status $status, wanted 1"
[ "$got" = "$expected" ] || fail "the tree with broken links: got
$got
wanted
$expected"

# The same tree with every broken link mended passes.
sed -i -e '/^\[Gone\]/d' -e '/^\[A third time\]/d' -e '/^\[ref\]/d' "$tree/README.md"
sed -i -e 's|, \[up and out\](../../README.md)||' -e 's|, \[a line\](../scripts/run.sh#L2)||' \
  "$tree/docs/guide.md"
rm "$tree/docs/lost.png"
got=$(bash "$check" "$tree")
status=$?
[ "$status" -eq 0 ] || fail "the mended tree: status $status, wanted 0; printed
$got"

if [ "$failures" -eq 0 ]; then
  echo "doc links check: all cases passed"
  exit 0
fi
echo "doc links check: $failures failed"
exit 1
