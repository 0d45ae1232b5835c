#!/usr/bin/env bash
# The documents' link check on a small tree of its own: every kind of link that leads
# nowhere is named with its line, and so are a picture and a page no other document
# leads to; the links that resolve (to a file, a folder, a heading of the same page or of
# another, spelt as headings become anchors) pass.
# Usage: doc_links_test.sh PATH_TO_DOC_LINKS_SH
set -u
doc_links=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

tree=$dir/tree
mkdir -p "$tree/docs" "$tree/scripts"
: >"$tree/docs/shown.png"
: >"$tree/docs/lost.png"
: >"$tree/scripts/run.sh"
# A page that links to others, and to itself, but that no other page leads to.
cat >"$tree/docs/lost.md" <<'EOF'
# A lost page

[The guide](guide.md), [itself](lost.md#a-lost-page).
EOF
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
docs/lost.md:1: no other document links to this page
LINES
)
got=$(bash "$doc_links" "$tree")
check "the tree with broken links: status" 1 "$?"
check "the tree with broken links: what is named" "$expected" "$got"

# The same tree with every broken link mended passes.
sed -i -e '/^\[Gone\]/d' -e '/^\[A third time\]/d' -e '/^\[ref\]/d' "$tree/README.md"
sed -i -e 's|, \[up and out\](../../README.md)||' -e 's|, \[a line\](../scripts/run.sh#L2)||' \
  "$tree/docs/guide.md"
rm "$tree/docs/lost.png" "$tree/docs/lost.md"
got=$(bash "$doc_links" "$tree")
check "the mended tree: status" 0 "$?"
check "the mended tree: nothing named" "" "$got"

finish "doc links check"
