// pty_run COMMAND [ARGS...]: runs COMMAND on a new pseudo-terminal, its standard input,
// output and error all the terminal, and copies everything it writes there to standard
// output unchanged (the terminal is raw: no "\n" becomes "\r\n"). Exits with the
// command's status, 127 when it cannot be started, 126 when no terminal can be had.
// Scripts use it to see what a program shows on a terminal.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pty_run COMMAND [ARGS...]\n");
    return 2;
  }
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, &raw, nullptr);
  if (child < 0) {
    std::perror("pty_run: forkpty");
    return 126;
  }
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror("pty_run: exec");
    _exit(127);
  }
  // Read until the terminal's last writer is gone: EIO on Linux.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout) !=
        static_cast<std::size_t>(got)) {
      return 126;
    }
  }
  close(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::fflush(stdout);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
