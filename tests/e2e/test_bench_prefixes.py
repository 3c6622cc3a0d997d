"""The test bench's prefixes are private: what one bench writes to its registry reaches neither the base
prefix nor a bench made after it. Tests run side by side, each in a prefix copied from one base; a hive
shared between them (a hard link) is rewritten in place by every bench's wineserver, and a test then reads
another's half-written registry (a media control "not registered", a malformed value).
"""
import os
import subprocess
import unittest

from winebench import Bench, ensure_base_prefix

KEY = r"HKLM\Software\VarnholtBenchProbe"


class BenchPrefixTest(unittest.TestCase):
    def test_a_benchs_registry_writes_stay_in_its_prefix(self):
        with Bench(width=320, height=240) as first:
            base = ensure_base_prefix(first.display_name)
            base_hive = os.path.join(base, "system.reg")
            with open(base_hive, "rb") as f:
                base_before = f.read()
            for hive in ("system.reg", "user.reg", "userdef.reg"):
                self.assertFalse(os.path.samefile(os.path.join(first.prefix, hive), os.path.join(base, hive)),
                                 hive + " is the base's own file")
            added = first.wine("reg", "add", KEY, "/v", "Probe", "/d", "first", "/f")
            self.assertEqual(added.returncode, 0, added.stderr)
            self.assertEqual(first.wine("reg", "query", KEY).returncode, 0)
            # Ending the wineserver saves the registry: the key is then in the first bench's own hive, so
            # the base's hive below is compared after the save that would have reached it through a link.
            subprocess.run(["wineserver", "-k"], env=first.env, timeout=60, check=False)
            subprocess.run(["wineserver", "-w"], env=first.env, timeout=60, check=False)
            with open(os.path.join(first.prefix, "system.reg"), "rb") as f:
                self.assertIn(b"VarnholtBenchProbe", f.read(), "the first bench's registry was not saved")
        with open(base_hive, "rb") as f:
            self.assertEqual(f.read(), base_before, "the base prefix's registry changed")
        with Bench(width=320, height=240) as second:
            self.assertNotEqual(second.wine("reg", "query", KEY).returncode, 0, "a later bench sees the first one's key")


if __name__ == "__main__":
    unittest.main()
