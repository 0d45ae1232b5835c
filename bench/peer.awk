# gawk -b -f peer.awk SETTINGS_DIR SOURCE LINE BASE: the pages of tamblet-run --whole-pages,
# written the way a short gawk script would write them, for the benchmark to time the run
# against.
#
# Each file is read once, line by line. Lines end at CR or CR LF (a lone LF is an
# ordinary byte), a 0x1A ends a file, and a break at a file's end adds no line.
# SETTINGS_DIR/setup.ini gives the templates file (its first line) and the end character
# (the byte after that line's break). A block ends at the line that is exactly the end
# character, which is not written, or after the line "sdfgsdfg+5445", which is. Page k,
# BASE k ".html", is the source's lines before LINE, block k, then the rest of the source,
# every line ended by CR LF, printed at once and closed.
#
# Not handled, since the benchmark's inputs need none of it: an end character of more
# than one byte, LINE in any form but decimal digits, empty names (standard streams),
# --lf-lines, the run's error texts, its check of names and file types, and the page lock
# (a page another run is writing is written over). -b keeps every byte a character of its
# own whatever the locale.

# The lines of the file name into lines[1..n]; returns n.
function read_lines(name, lines,    n, line, got) {
  n = 0
  while ((got = (getline line < name)) > 0) {
    if (RT == "\032") {  # the end of the file for reading: nothing after it counts
      if (line != "") lines[++n] = line
      break
    }
    lines[++n] = line
  }
  if (got < 0) fail("cannot read " name)
  close(name)
  return n
}

function fail(message) {
  printf "peer.awk: %s\n", message > "/dev/stderr"
  exit 1
}

BEGIN {
  if (ARGC != 5) fail("usage: gawk -b -f peer.awk SETTINGS_DIR SOURCE LINE BASE")
  RS = "\r\n?|\032"
  ORS = ""
  settings_dir = ARGV[1]; source_name = ARGV[2]; insert = ARGV[3]; base = ARGV[4]
  if (insert !~ /^[0-9]+$/) fail("'" insert "' is not a line number")
  insert += 0

  read_lines(settings_dir "/setup.ini", settings)
  templates_name = settings[1]
  # The byte after the first line's break; none (a CR or the end, which the run reads
  # there) matches no line, for no line holds a CR.
  end_char = 2 in settings ? substr(settings[2], 1, 1) : "\r"
  if (end_char == "") end_char = "\r"

  # The source, as the parts before and from the insertion line, read once.
  count = 0
  while ((got = (getline line < source_name)) > 0) {
    if (RT == "\032" && line == "") break
    if (++count < insert) head = head line "\r\n"
    else tail = tail line "\r\n"
    if (RT == "\032") break
  }
  if (got < 0) fail("cannot read " source_name)
  close(source_name)
  last = count > 1 ? count : 1
  if (insert < 1 || insert > last) fail("line number " insert " is out of range (1 to " last ")")

  n = read_lines(templates_name, templates)
  taken = 0
  page = 0
  do {  # one page at least, as the run makes, then one a block
    block = ""
    while (taken < n) {
      line = templates[++taken]
      if (line == end_char) break
      block = block line "\r\n"
      if (line == "sdfgsdfg+5445") break
    }
    name = base (++page) ".html"
    printf "%s%s%s", head, block, tail > name
    if (close(name) != 0) fail("cannot write " name)
  } while (taken < n)
}
