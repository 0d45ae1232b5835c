# The inputs of the whole-process benchmarks (peak_rss.sh, instructions.sh), sourced by them.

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
