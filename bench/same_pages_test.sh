#!/usr/bin/env bash
# The benchmark's yardsticks write the pages tamblet-run writes, byte for byte: the floors
# (bench/floor.c, each way) and the scripts (bench/peer.py, bench/peer.awk) on inputs of
# the benchmark's shape, the block at the first, a middle and the last line; and the
# scripts on the line model's corners too (CR alone, 0x1A, the block-ending line, a
# missing last break, LF alone, empty files). Usage: same_pages_test.sh TAMBLET_RUN FLOOR
set -u
runner=$(realpath "$1")
floorProgram=$(realpath "$2")
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=$(command -v /usr/bin/python3 || command -v python3)
set --
source "$bench/../tests/support/checks.sh"
source "$bench/inputs.sh"
cd "$dir"

# pages SIDE NAME LINE: the pages of SIDE on the batch NAME into out/SIDE, or a failure.
pages() {
  rm -rf "out/$1"
  mkdir -p "out/$1"
  side_command "$1" "$2" "$3" "out/$1"
  "${cmd[@]}" >/dev/null 2>"out/$1.err" || echo "$1 failed: $(cat "out/$1.err")"
}

# same NAME LINE SIDE...: each side's pages are those of tamblet-run --whole-pages.
same() {
  local name=$1 line=$2 side
  shift 2
  check "$name: tamblet-run writes" "" "$(pages run-whole "$name" "$line")"
  for side in "$@"; do
    check "$name, line $line: $side runs" "" "$(pages "$side" "$name" "$line")"
    check "$name, line $line: $side's pages" "" "$(diff -r out/run-whole "out/$side" 2>&1)"
  done
}

batch shaped 12 4
for line in 1 6 12; do
  same shaped "$line" run floor floor-locked floor-whole python gawk
done

# The scripts read files as the run does. Each case: name, source, templates, the
# settings file, the line (printf formats).
while IFS='|' read -r name source templates settings line; do
  mkdir -p "$name"
  printf "$source" >"$name.html"
  printf "$templates" >"$name.txt"
  printf "$settings" "$PWD/$name.txt" >"$name/setup.ini"
  same "$name" "$line" python gawk
done <<'CASES'
lone CR|a\rb\r\nc|x\ry\r\n#\rz\r\n#|%s\r#|3
0x1A ends a file|a\r\nb\032c\r\n|x\r\n#\r\nq\032z\r\n#\r\n|%s\r\n#\032|1
block ends after the marker|a\r\nb\r\n|x\r\nsdfgsdfg+5445\r\ny\r\n#\r\n|%s\r\n#|2
empty blocks|a\r\nb\r\n|#\r\n#\r\nx\r\n|%s\r\n#|2
no end character|a\r\nb\r\n|x\r\n#\r\ny\r\n|%s\r\n|2
end character and more|a\r\nb\r\n|x\r\n#a\r\n# \r\n#\r\n|%s\r\n#|2
LF alone is a byte|a\nb\nc\n|x\r\n#\r\n|%s\r\n#|1
empty source|||%s\r\n#|1
empty templates|a\r\nb\r\n||%s\r\n#|2
two breaks at the end|a\r\n\r\n|x\r\n#\r\n|%s\r\n#|2
CR CR LF|a\r\r\nb|x\r\n#\r\n|%s\r\n#|3
CASES

finish "same pages"
