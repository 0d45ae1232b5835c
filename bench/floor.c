/* floor [--locked | --whole-pages] SOURCE TEMPLATES LINE BASE END: the least a program can
 * do to write the pages of a replication run, the yardstick the run's own cost is measured
 * against. The templates file is read once, whole; its blocks end at lines that are
 * exactly the byte END. For each block the source is read again, whole, in one read once
 * its size is known, and page BASE + k + ".html" is written:
 *   per line       the page created by one open and close, then each output line
 *                  appended by one open(O_WRONLY | O_APPEND), one write and one close;
 *   --locked       the same, with the page's lock taken first as the run takes it (an
 *                  open-file-description write lock over the whole file, on a descriptor
 *                  of its own that stays open until the page is written);
 *   --whole-pages  the page opened once (O_CREAT | O_TRUNC), that descriptor locked as
 *                  above, the page written by one writev of its three parts (source before
 *                  LINE, block, the rest) and closed.
 * Lines are found with memchr. The inputs must end every line in CR LF and hold no 0x1A,
 * as the benchmarks' do; then the pages are byte for byte those of the run in the same
 * mode. Plain C with no checks the run makes (names, file types, a lock held elsewhere),
 * so that what it costs is the system calls the contract asks for and little else.
 * Exit status 0, or 1 with a message when a call fails. */
#define _GNU_SOURCE /* F_OFD_SETLK */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static void Fail(const char* what, const char* name) {
  fprintf(stderr, "floor: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

/* The whole file into *bytes (grown as needed, kept between calls). A read that fills less
 * than it asked for has met the end of the file, so a file read before takes one read. */
static size_t ReadWhole(const char* name, char** bytes, size_t* room) {
  enum { kFirstRoom = 1 << 20 };
  int fd = open(name, O_RDONLY);
  if (fd < 0) Fail("open", name);
  size_t size = 0;
  for (;;) {
    if (*room == size) {
      *room = size < kFirstRoom ? kFirstRoom : size * 2;
      *bytes = realloc(*bytes, *room);
      if (*bytes == NULL) Fail("realloc", name);
    }
    ssize_t got = read(fd, *bytes + size, *room - size);
    if (got < 0) Fail("read", name);
    size += (size_t)got;
    if (size < *room) break;
  }
  if (close(fd) != 0) Fail("close", name);
  return size;
}

/* Just past the CR LF of the line that starts at at, or end. */
static const char* LineEnd(const char* at, const char* end) {
  const char* cr = memchr(at, '\r', (size_t)(end - at));
  if (cr == NULL) return end;
  return cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
}

/* The page's lock, of the kind the run takes: a write lock over the whole file, however
 * far it grows, held by the open file description, refused at once when held elsewhere. */
static void Lock(int fd, const char* name) {
  struct flock whole;
  memset(&whole, 0, sizeof whole);
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &whole) != 0) Fail("lock", name);
}

static void AppendBytes(const char* name, const char* data, size_t size) {
  int fd = open(name, O_WRONLY | O_APPEND);
  if (fd < 0) Fail("open", name);
  if (write(fd, data, size) != (ssize_t)size) Fail("write", name);
  if (close(fd) != 0) Fail("close", name);
}

int main(int argc, char** argv) {
  int whole = argc > 1 && strcmp(argv[1], "--whole-pages") == 0;
  int locked = argc > 1 && strcmp(argv[1], "--locked") == 0;
  int option = whole || locked;
  if (argc - option != 6) {
    fprintf(stderr, "usage: floor [--locked | --whole-pages] SOURCE TEMPLATES LINE BASE END\n");
    return 2;
  }
  const char* sourceName = argv[1 + option];
  const char* templatesName = argv[2 + option];
  long insertLine = strtol(argv[3 + option], NULL, 10);
  const char* base = argv[4 + option];
  char endChar = argv[5 + option][0];

  char *templates = NULL, *source = NULL;
  size_t templatesRoom = 0, sourceRoom = 0;
  size_t templatesSize = ReadWhole(templatesName, &templates, &templatesRoom);
  const char* block = templates;
  const char* templatesEnd = templates + templatesSize;
  char* name = malloc(strlen(base) + 32);
  if (name == NULL) Fail("malloc", base);
  for (long k = 1; block < templatesEnd; ++k) {
    /* The block: its lines up to the end line, which is skipped. */
    const char* blockStart = block;
    const char* blockEnd = block;
    while (block < templatesEnd) {
      const char* next = LineEnd(block, templatesEnd);
      int last = block[0] == endChar && (next - block == 1 || block[1] == '\r');
      block = next;
      if (last) break;
      blockEnd = next;
    }
    size_t sourceSize = ReadWhole(sourceName, &source, &sourceRoom);
    const char* sourceEnd = source + sourceSize;
    sprintf(name, "%s%ld.html", base, k);
    if (whole) {
      const char* insertion = source;
      for (long number = 1; number < insertLine; ++number) {
        insertion = LineEnd(insertion, sourceEnd);
      }
      struct iovec parts[3] = {
          {source, (size_t)(insertion - source)},
          {(char*)blockStart, (size_t)(blockEnd - blockStart)},
          {(char*)insertion, (size_t)(sourceEnd - insertion)},
      };
      int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) Fail("create", name);
      Lock(fd, name);
      ssize_t expected = (ssize_t)(sourceSize + (size_t)(blockEnd - blockStart));
      if (writev(fd, parts, 3) != expected) Fail("writev", name);
      if (close(fd) != 0) Fail("close", name);
      continue;
    }
    int lockFd = -1;
    if (locked) {
      lockFd = open(name, O_WRONLY | O_CREAT, 0666);
      if (lockFd < 0) Fail("open", name);
      Lock(lockFd, name);
    }
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || close(fd) != 0) Fail("create", name);
    const char* line = source;
    for (long number = 1; line < sourceEnd; ++number) {
      if (number == insertLine) {
        for (const char* at = blockStart; at < blockEnd;) {
          const char* next = LineEnd(at, blockEnd);
          AppendBytes(name, at, (size_t)(next - at));
          at = next;
        }
      }
      const char* next = LineEnd(line, sourceEnd);
      AppendBytes(name, line, (size_t)(next - line));
      line = next;
    }
    if (locked && close(lockFd) != 0) Fail("close", name);
  }
  free(name);
  free(source);
  free(templates);
  return 0;
}
