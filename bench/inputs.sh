# The inputs of the whole-process benchmarks (compare.sh, instructions.sh, peak_rss.sh) and
# the commands they run, sourced by them.

# need_built: ends the script when the run ($runner) or the floor ($floorProgram) is not built.
need_built() {
  local program
  for program in "$runner" "$floorProgram"; do
    [ -x "$program" ] || { echo "$0: no $program; build first (make bench)" >&2; exit 1; }
  done
}

# source_page LINES: LINES lines of 80 bytes, CR LF included.
source_page() {
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "<p>Source line %07d: %-50s</p>\r\n", i, "text" }'
}

# templates BLOCKS: BLOCKS blocks of 5 lines, each ended by a "#" line.
templates() {
  awk -v n="$1" 'BEGIN {
    for (k = 1; k <= n; k++) {
      for (j = 1; j <= 5; j++) printf "<a href=\"https://example.org/%d-%d.html\">back-link</a>\r\n", k, j
      printf "#\r\n"
    }
  }'
}

# batch NAME LINES BLOCKS: in the current folder the source NAME.html of LINES lines, the
# templates NAME.txt of BLOCKS blocks, and the folder NAME holding the setup.ini that names
# them (end character "#").
batch() {
  mkdir -p "$1"
  source_page "$2" >"$1.html"
  templates "$3" >"$1.txt"
  printf '%s\r\n#' "$PWD/$1.txt" >"$1/setup.ini"
}

# side_command SIDE NAME LINE OUT: the command of one side on the batch NAME (in the
# current folder, as batch makes it) with the block before LINE, writing OUT/page1.html
# and on, into the array cmd. The sides:
#   run, run-whole        tamblet-run, line by line or --whole-pages ($runner)
#   floor, floor-locked,  bench/floor line by line without and with the page's lock, and
#   floor-whole           --whole-pages ($floorProgram)
#   python, gawk          the scripts bench/peer.py ($python) and bench/peer.awk
side_command() {
  local side=$1 name=$2 line=$3 out=$4/page
  local scripts
  scripts=$(dirname "${BASH_SOURCE[0]}")
  case $side in
    run) cmd=("$runner" --quiet --settings-dir "$name" "$name.html" "$line" "$out") ;;
    run-whole) cmd=("$runner" --quiet --whole-pages --settings-dir "$name" "$name.html" "$line" "$out") ;;
    floor) cmd=("$floorProgram" "$name.html" "$name.txt" "$line" "$out" '#') ;;
    floor-locked) cmd=("$floorProgram" --locked "$name.html" "$name.txt" "$line" "$out" '#') ;;
    floor-whole) cmd=("$floorProgram" --whole-pages "$name.html" "$name.txt" "$line" "$out" '#') ;;
    python) cmd=("$python" "$scripts/peer.py" "$name" "$name.html" "$line" "$out") ;;
    gawk) cmd=(gawk -b -f "$scripts/peer.awk" "$name" "$name.html" "$line" "$out") ;;
    *) echo "side_command: no side $side" >&2; return 2 ;;
  esac
}
