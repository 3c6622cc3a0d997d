"""CTest's emulator for the Windows-side test programs.

Runs one Windows console program under Wine on a private display with its own prefix (a Bench), prints its
standard output and error, and exits with its exit code. Arguments after the program (for example
--gtest_filter=...) are passed on unchanged. The program runs in the current directory.

The time-out is $VARNHOLT_WINE_EXEC_TIMEOUT seconds of a native run (default 120), scaled by the bench's
TIME_FACTOR; a program still running then is killed and the exit code is 124. Under qemu-user a run that
falls into the emulator's fault loop (winebench.EmulatorFault) is started again, up to three times; if
every attempt does, it exits with 77, which CTest reports as skipped.

A test program writes its first line before it runs any test, so a run that ends in failure without having
written anything never reached the tests: Wine itself did not start (its loader can die at random while it
lays out the address space). Such a run is started again, up to three times, and reported with its exit
code when every attempt ends that way.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winebench  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: wine-exec PROGRAM.exe [ARGUMENTS...]\n")
        sys.exit(2)
    timeout = float(os.environ.get("VARNHOLT_WINE_EXEC_TIMEOUT", "120"))
    attempts = 3
    for attempt in range(1, attempts + 1):
        try:
            with winebench.Bench() as bench:
                result = bench.run_to_end(sys.argv[1:], timeout=timeout, cwd=os.getcwd())
            if not_started(result) and attempt < attempts:
                sys.stderr.write("wine-exec: attempt %d of %d: Wine ended with %s before the program wrote "
                                 "anything; starting it again\n" % (attempt, attempts, describe(result.returncode)))
                if result.stderr.strip():
                    sys.stderr.write(result.stderr)
                continue
            break
        except winebench.EmulatorFault as fault:
            # Only the emulator's own fault loop is retried (never seen natively); a failing test is not.
            sys.stderr.write("wine-exec: attempt %d of %d: %s\n" % (attempt, attempts, fault))
            if attempt == attempts:
                # Not a verdict on the program: CTest reports this code as "skipped" (tests/win32.cmake).
                sys.stderr.write("wine-exec: skipped: the emulator's fault loop hit every attempt\n")
                sys.exit(77)
    sys.stdout.write(result.stdout)
    sys.stdout.flush()
    # Wine's own noise (sound card, GStreamer, file manager) goes to stderr; keep it out of the verdict
    # but show it for debugging.
    if result.stderr.strip():
        sys.stderr.write(result.stderr)
    if result.returncode != 0:
        sys.stderr.write("wine-exec: %s ended with %s\n" % (os.path.basename(sys.argv[1]), describe(result.returncode)))
    # A loader killed by a signal has a negative code; CTest needs a plain non-zero status for it.
    sys.exit(result.returncode if 0 <= result.returncode < 256 else 1)


def not_started(result):
    return result.returncode not in (0, 124) and not result.stdout.strip()


def describe(code):
    if code < 0:
        return "signal %d" % -code
    if code == 124:
        return "code 124 (time-out, killed)"
    return "code %d" % code


if __name__ == "__main__":
    main()
