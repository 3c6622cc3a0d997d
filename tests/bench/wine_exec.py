"""CTest's emulator for the Windows-side test programs.

Runs one Windows console program under Wine on a private display with its own prefix (a Bench), prints its
standard output and error, and exits with its exit code. Arguments after the program (for example
--gtest_filter=...) are passed on unchanged. The program runs in the current directory.

The time-out is $VARNHOLT_WINE_EXEC_TIMEOUT seconds of a native run (default 120), scaled by the bench's
TIME_FACTOR; a program still running then is killed and the exit code is 124. Under qemu-user a run that
falls into the emulator's fault loop (winebench.EmulatorFault) is started again, up to three times; if
every attempt does, it exits with 77, which CTest reports as skipped.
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
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
