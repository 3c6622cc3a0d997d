"""Runs one Windows program under Wine on a private Xvfb display with the bench's prefix."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winebench  # noqa: E402


def main():
    with winebench.Bench() as bench:
        result = bench.run_to_end(sys.argv[1:], timeout=280)
        sys.stdout.write(result.stdout)
        sys.exit(result.returncode)


if __name__ == "__main__":
    main()
