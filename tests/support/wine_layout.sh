# Sourced first thing by every test script that starts Wine: runs the script again with the
# address space laid out the same on every start (setarch -R), unless it already is;
# every program it starts, Wine's among them, inherits that.
# Wine maps a page of its own at the fixed address 0x7ffe0000. Debian's Wine has no
# preloader to reserve it before anything else is mapped, and its loader sits at
# 0x7d000000; the kernel puts the loader's heap at a random place in the gigabyte above
# it, which now and then covers that address: Wine then ends at once with status 1 and
# "failed to map the shared user data: c0000018" (twice in 96 rounds of the Windows
# suite here), a line that WINEDEBUG=-all keeps quiet. Without the randomness the heap
# starts just above the loader, tens of megabytes below the page.
if [ -r /proc/self/personality ] && ! ((0x$(cat /proc/self/personality) & 0x0040000)) &&
  setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
  exec setarch "$(uname -m)" --addr-no-randomize bash "$0" "$@"
fi
