"""CTest's emulator for the Windows-side test programs.

Runs one Windows console program under Wine on a private display with its own prefix (a Bench), prints its
standard output and error, and exits with its exit code. Arguments after the program (for example
--gtest_filter=...) are passed on unchanged. The program runs in the current directory.

Time-outs, in seconds of a native run, scaled by the bench's TIME_FACTOR; a program still running then is
killed and the exit code is 124:
- each test of a GoogleTest program ($VARNHOLT_WINE_EXEC_CASE_TIMEOUT, default 240): the test that hangs is
  named, from the program's own "[ RUN      ]" lines (the slowest takes seconds alone, and took more than
  90 s on a machine loaded about five times over);
- the whole program ($VARNHOLT_WINE_EXEC_TIMEOUT, default 600), also for a program that is no test suite.

A test program writes its first line before it runs any test, so a run that ends in failure without having
written anything never reached the tests: Wine itself did not start (its loader can die at random while it
lays out the address space). Such a run is started again, up to three times, and reported with its exit
code when every attempt ends that way.

The emulator's fault loop (winebench.EmulatorFault, only under qemu-user; see
winebench.WinProcess.emulator_fault) strikes at random moments, so a run it hits is started again, up
to three times. A crash of the program itself can look the same from outside, but it strikes at the same
place every time: when every attempt stuck in the same test (or in the same place before the first one),
the run fails as a crash of the program. Only attempts stuck in different places are reported with exit
code 77, which CTest reports as skipped: the emulator, not the program, kept the tests from a verdict.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winebench  # noqa: E402

ATTEMPTS = 3
TIMED_OUT = 124
SKIPPED = 77
_RUN = re.compile(r"^\[ RUN      \] (\S+)", re.M)
_ENDED = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+)", re.M)


class CaseWatch:
    """Which test of a GoogleTest program runs now, read from its standard output as it grows."""

    def __init__(self, stdout_path):
        self.path = stdout_path
        self.case = None    # the test started last and not yet ended
        self.since = None   # when this watch first saw it start (monotonic seconds)
        self.started = 0    # tests started so far

    def poll(self):
        try:
            with open(self.path, "r", errors="replace") as f:
                text = f.read()
        except OSError:
            return
        started = _RUN.findall(text)
        running = started[-1] if started and started[-1] not in _ENDED.findall(text) else None
        if running != self.case or len(started) != self.started:
            self.case, self.since, self.started = running, time.monotonic(), len(started)

    def place(self):
        """Where the program is: in the test that runs, or before or after the tests it started."""
        if self.case:
            return "in " + self.case
        return "after test %d" % self.started if self.started else "before its first test"


class Run:
    def __init__(self, returncode, stdout, stderr, hung_in=None):
        self.returncode, self.stdout, self.stderr, self.hung_in = returncode, stdout, stderr, hung_in


def run_once(argv, program_timeout, case_timeout):
    """One attempt on a bench of its own. Raises EmulatorFault (with .place) when the emulator's fault loop
    stuck the program."""
    with winebench.Bench() as bench:
        proc = bench.start(argv[0], argv[1:], cwd=os.getcwd())
        watch = CaseWatch(proc.stdout_path)
        deadline = time.monotonic() + program_timeout * winebench.TIME_FACTOR
        hung_in = None
        while True:
            try:
                code = proc.wait(0.5 / winebench.TIME_FACTOR)
            except winebench.EmulatorFault as fault:
                watch.poll()
                fault.place = watch.place()
                raise
            if code is not None:
                break
            watch.poll()
            now = time.monotonic()
            if watch.case and now - watch.since > case_timeout * winebench.TIME_FACTOR:
                hung_in = "%s ran for more than %.0f s" % (watch.case, now - watch.since)
            elif now > deadline:
                hung_in = "the program (%s) ran for more than %.0f s" % (watch.place(), program_timeout * winebench.TIME_FACTOR)
            if hung_in:
                proc.kill()
                code = TIMED_OUT
                break
        return Run(code, proc.stdout(), proc.stderr(), hung_in)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: wine-exec PROGRAM.exe [ARGUMENTS...]\n")
        sys.exit(2)
    program_timeout = float(os.environ.get("VARNHOLT_WINE_EXEC_TIMEOUT", "600"))
    case_timeout = float(os.environ.get("VARNHOLT_WINE_EXEC_CASE_TIMEOUT", "240"))
    fault_places = []
    for attempt in range(1, ATTEMPTS + 1):
        try:
            result = run_once(sys.argv[1:], program_timeout, case_timeout)
            if not_started(result) and attempt < ATTEMPTS:
                sys.stderr.write("wine-exec: attempt %d of %d: Wine ended with %s before the program wrote "
                                 "anything; starting it again\n" % (attempt, ATTEMPTS, describe(result.returncode)))
                if result.stderr.strip():
                    sys.stderr.write(result.stderr)
                continue
            break
        except winebench.EmulatorFault as fault:
            # Only the emulator's own fault loop is retried (never seen natively); a failing test is not.
            fault_places.append(fault.place)
            sys.stderr.write("wine-exec: attempt %d of %d: %s, %s\n" % (attempt, ATTEMPTS, fault, fault.place))
            if attempt == ATTEMPTS:
                if len(set(fault_places)) == 1:
                    # The emulator's loop strikes at random; one place every time is the program's own crash.
                    sys.stderr.write("wine-exec: FAILED: every attempt stuck in a fault loop at the same place (%s): "
                                     "a crash of the program, not the emulator's random fault\n" % fault_places[0])
                    sys.exit(1)
                # Not a verdict on the program: CTest reports this code as "skipped" (tests/win32.cmake).
                sys.stderr.write("wine-exec: skipped: the emulator's fault loop hit every attempt, at different "
                                 "places (%s)\n" % "; ".join(fault_places))
                sys.exit(SKIPPED)
    sys.stdout.write(result.stdout)
    sys.stdout.flush()
    # Wine's own noise (sound card, GStreamer, file manager) goes to stderr; keep it out of the verdict
    # but show it for debugging.
    if result.stderr.strip():
        sys.stderr.write(result.stderr)
    if result.hung_in:
        sys.stderr.write("wine-exec: time-out: %s; killed\n" % result.hung_in)
    if result.returncode != 0:
        sys.stderr.write("wine-exec: %s ended with %s\n" % (os.path.basename(sys.argv[1]), describe(result.returncode)))
    # A loader killed by a signal has a negative code; CTest needs a plain non-zero status for it.
    sys.exit(result.returncode if 0 <= result.returncode < 256 else 1)


def not_started(result):
    return result.returncode not in (0, TIMED_OUT) and not result.stdout.strip()


def describe(code):
    if code < 0:
        return "signal %d" % -code
    if code == TIMED_OUT:
        return "code 124 (time-out, killed)"
    return "code %d" % code


if __name__ == "__main__":
    main()
