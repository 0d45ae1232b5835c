// What the file layer's system-call seam shares on every platform: the kinds of call it
// makes, and the hook a test installs to answer each call with an outcome. Permission
// and disk-full errors cannot be produced for real when tests run as root, nor short
// reads and writes on demand; the hook makes them.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::sys {

// The calls of the file layer, by what they do: open a file, ask an open file what it
// is, ask a name what it is, read, write, cut a file to length zero, move to the end of
// a file, close, ask a name what it is without following a link, read a link, set a
// file's permission bits, flush a file to the disk, move a file over another, remove a
// name. Each platform's seam says which system call each one is; a platform need not
// make every one.
enum class Call {
  Open,
  Fstat,
  Stat,
  Read,
  Write,
  Ftruncate,
  Seek,
  Close,
  Lstat,
  Readlink,
  Fchmod,
  Fsync,
  Rename,
  Unlink,
  Lock,
};

// What the fault hook makes of one call.
struct Outcome {
  enum class Kind {
    Happen,  // the call is made as asked
    Fail,    // the call is not made; it fails with the system's error number error
    Short,   // Read and Write: made for real with at most count bytes; other calls happen
  };
  Kind kind = Kind::Happen;
  int error = 0;
  std::size_t count = 0;

  static Outcome Happen() { return {}; }
  static Outcome Fail(int error) { return {Kind::Fail, error, 0}; }
  // A read of count 0 returns 0 at once: the end of the file, wherever the file stands.
  static Outcome Short(std::size_t count) { return {Kind::Short, 0, count}; }
};

// Called before every system call of the file layer, including each retry of an
// interrupted one, and answers it with an outcome. An empty hook (the default) lets
// every call happen.
using FaultHook = std::function<Outcome(Call)>;
void SetFaultHook(FaultHook hook);

namespace detail {
// Set while a hook is installed, null otherwise: without a hook, the one thing a call
// of the seam pays for it is this test for null.
extern Outcome (*answer)(Call);
}  // namespace detail

// The seams' side: what the hook makes of call, Happen when no hook is set.
inline Outcome Asked(Call call) {
  return detail::answer == nullptr ? Outcome::Happen() : detail::answer(call);
}

}  // namespace platform::sys
