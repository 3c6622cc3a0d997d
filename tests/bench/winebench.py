"""The Wine test bench: runs the Windows programs for real on a private X display and drives them.

Usage:

    from winebench import Bench, dist

    with Bench(width=1920, height=1080) as b:          # own Xvfb, own Wine prefix, own wineserver
        p = b.start(dist("Varnholt.exe"), [], cwd=folder)
        w = b.wait_for_window("GAME")                   # Window: x, y, width, height, viewable, iconic
        b.tap("F6")                                     # real key presses through XTest
        b.wait_until(lambda: b.window("GAME").width == 1280)
        shot = b.screen(); shot.pixel(10, 10)           # (r, g, b) read back from the X server
        code = p.wait(10)                               # exit code, or None on time-out

        b.cores_busy(10)                                # cores busy of every process of the prefix, 10 s
        notepad = b.start_notepad()                     # Wine's Notepad in the same prefix
        summary(notepad.latencies(8))                   # key press to glyph shown: median, max (seconds)

Everything the bench started (the programs, the prefix's wineserver and its services, Xvfb) is ended when
the `with` block is left, also when a test fails or raises.

Each Bench has its own prefix: low-level hooks see every input of a wineserver, so benches that run side by
side must not share one. The prefix is a copy of a base prefix that is created once (wineboot takes from
15 s natively to several minutes under emulation) in the cache folder ($VARNHOLT_WINE_CACHE, by default
~/.cache/varnholt) under a file lock, so that parallel tests build it only once. 64-bit programs get a base
of their own (wine-base-win64), made with the 64-bit loader alone. The copy hard-links the big files
under drive_c (the built-in DLLs and programs, which nothing writes) and copies everything else: above all
the registry hives, which are large (system.reg is near a megabyte) and which a wineserver rewrites in place
when the file has more than one link, so a linked hive would be one file written by every bench at once.
The copy takes well under a second.

Time-outs: every time-out given to the bench is in seconds as a native run would need them and is
multiplied by TIME_FACTOR, which is larger when 32-bit programs run through a user-mode emulator (a kernel
without 32-bit support). $VARNHOLT_WINE_TIME_FACTOR overrides it.
"""
import atexit
import contextlib
import ctypes
import ctypes.util
import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))

# ---------------------------------------------------------------------------------------------------------
# Environment facts


def programs_are_64_bit():
    """True when the programs under test are the x86_64 build (CTest sets VARNHOLT_PROGRAM_BITS=64 for the
    win64 configuration): they run in 64-bit Wine, without the 32-bit loader."""
    return os.environ.get("VARNHOLT_PROGRAM_BITS") == "64"


def pe_is_64_bit(exe):
    """True when exe is a PE32+ (x86_64) program."""
    try:
        with open(exe, "rb") as f:
            header = f.read(4096)
        offset = int.from_bytes(header[0x3C:0x40], "little")
        return header[offset:offset + 4] == b"PE\0\0" and header[offset + 4:offset + 6] == b"\x64\x86"
    except (OSError, ValueError):
        return False


def wine_loader(exe):
    """The Wine loader for a program: wine64 for PE32+, else the 32-bit one (through the wine script)."""
    if pe_is_64_bit(exe) and os.path.exists("/usr/lib/wine/wine64"):
        return "/usr/lib/wine/wine64"
    return "wine"


def running_under_emulation():
    """True when the programs under test are 32-bit and 32-bit Linux programs (the 32-bit Wine loader) run
    through qemu-user instead of natively."""
    if programs_are_64_bit():
        return False
    try:
        with open("/proc/sys/fs/binfmt_misc/qemu-i386") as f:
            return f.readline().strip() == "enabled"
    except OSError:
        return False


def _time_factor():
    value = os.environ.get("VARNHOLT_WINE_TIME_FACTOR")
    if value:
        try:
            return max(1.0, float(value))
        except ValueError:
            pass
    # Under qemu-user a Wine process needs about a minute to start instead of about a second.
    return 40.0 if running_under_emulation() else 1.0


TIME_FACTOR = _time_factor()


def cache_dir():
    """The folder that keeps the base prefix and the GStreamer registry between runs."""
    path = os.environ.get("VARNHOLT_WINE_CACHE") or os.path.join(os.path.expanduser("~"), ".cache", "varnholt")
    os.makedirs(path, exist_ok=True)
    return path


def dist(name="Varnholt.exe"):
    """Linux path of a built program (Varnholt.exe, kelvo.exe) in $VARNHOLT_BUILD_DIR (default build/win32)."""
    build = os.environ.get("VARNHOLT_BUILD_DIR") or os.path.join(SOURCE_DIR, "build", "win32")
    path = os.path.join(build, name)
    if not os.path.isfile(path):
        raise FileNotFoundError("built program not found: %s (set VARNHOLT_BUILD_DIR)" % path)
    return path


def windows_path(linux_path):
    """The Z: drive path under which Wine programs see a Linux path."""
    return "Z:" + os.path.abspath(linux_path).replace("/", "\\")


def wait_until(predicate, timeout, interval=0.1):
    """Polls predicate until it returns a true value (returned) or timeout*TIME_FACTOR seconds pass (None)."""
    deadline = time.monotonic() + timeout * TIME_FACTOR
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------------------
# Xlib and XTest through ctypes

_Display = ctypes.c_void_p
_XID = ctypes.c_ulong


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", _XID), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", _XID), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def _load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = _Display
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [_Display]
    x11.XDefaultRootWindow.restype = _XID
    x11.XDefaultRootWindow.argtypes = [_Display]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [_Display, ctypes.c_ulong]
    x11.XFlush.argtypes = [_Display]
    x11.XSync.argtypes = [_Display, ctypes.c_int]
    x11.XAutoRepeatOff.argtypes = [_Display]
    x11.XAutoRepeatOn.argtypes = [_Display]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [_Display, _XID, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                              ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    x11.XGetWindowAttributes.argtypes = [_Display, _XID, ctypes.POINTER(_XWindowAttributes)]
    x11.XTranslateCoordinates.argtypes = [_Display, _XID, _XID, ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(_XID)]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [_Display, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [_Display, _XID, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                       ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    xtst.XTestFakeKeyEvent.argtypes = [_Display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [_Display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [_Display, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    return x11, xtst


# A window that disappears between the search and the query raises BadWindow; Xlib's default handler would
# end the test process, so errors are only counted and the query reports the window as gone.
_X_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x_errors = [0]


@_X_ERROR_HANDLER_TYPE
def _count_x_error(_display, _event):
    _x_errors[0] += 1
    return 0


# ---------------------------------------------------------------------------------------------------------
# What the bench hands back


class Screen:
    """A screenshot: width x height RGB pixels, row 0 at the top (X order, unlike the frame buffers)."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, rows top-down

    def pixel(self, x, y):
        """(r, g, b) at screen position x, y (y counted from the top)."""
        i = (y * self.width + x) * 3
        return (self.rgb[i], self.rgb[i + 1], self.rgb[i + 2])

    def save(self, path):
        """Writes a PPM, or a PNG when the path ends in .png and ImageMagick is there. Returns the path."""
        ppm = path if not path.endswith(".png") else path[:-4] + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.rgb)
        if ppm != path and shutil.which("convert"):
            subprocess.run(["convert", ppm, path], check=False)
            os.unlink(ppm)
            return path
        return ppm


class Window:
    """A top-level X window of a Wine program: id, title and geometry in root coordinates, map state."""

    def __init__(self, xid, title, x, y, width, height, viewable, iconic):
        self.xid, self.title = xid, title
        self.x, self.y, self.width, self.height = x, y, width, height
        self.viewable = viewable  # mapped and all ancestors mapped
        self.iconic = iconic      # WM_STATE says IconicState

    @property
    def shown(self):
        """Mapped and not minimised."""
        return self.viewable and not self.iconic

    def __repr__(self):
        return "Window(%#x %r %d,%d %dx%d viewable=%s iconic=%s)" % (
            self.xid, self.title, self.x, self.y, self.width, self.height, self.viewable, self.iconic)


class EmulatorFault(RuntimeError):
    """A Wine process under qemu-user got stuck in a fault loop (see WinProcess.emulator_fault)."""


_FAULT_MARK = b"Got unexpected trap"


class Result:
    """What run_to_end returns."""

    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


# The shell ignores a right-click in its first twelve frames (and within twelve of the last one taken).
FIRST_FRAMES_WITHOUT_CLICKS = 12
# The shell's trace lines for a right-button press: taken as a click, or ignored within the debounce of the
# frame that took the last one (frame 0 for its first frames).
PRESS_TAKEN = "right button down: taken"
PRESS_IGNORED = "right button down: within the debounce of frame "
_PRESENTED = re.compile(r"\bframe\s+(\d+)\s+presented:")


# Windows' virtual-key codes of the X keysym names the tests press: the shell's trace names keys by them.
_VIRTUAL_KEYS = {"Escape": 27, "Return": 13, "space": 32, "bracketleft": 219, "bracketright": 221,
                 "comma": 188, "period": 190, "Shift_L": 160, "Shift_R": 161, "Alt_L": 164}
_VIRTUAL_KEYS.update({"F%d" % n: 111 + n for n in range(1, 13)})
_VIRTUAL_KEYS.update({c: ord(c.upper()) for c in "abcdefghijklmnopqrstuvwxyz0123456789"})
# A key the shell has not recorded after this long (seconds of a native run), while it went on presenting
# frames, was dropped on its way: the frames show the loop taking its input all the while.
_KEY_LOST_AFTER = 3.0


class PressAnswer:
    """What the shell's trace says of one right-button press: taken, or ignored within the debounce of
    frame stamp; line is the trace line's index."""

    def __init__(self, taken, line, stamp=None):
        self.taken, self.line, self.stamp = taken, line, stamp

    def __repr__(self):
        return "taken" if self.taken else "ignored within the debounce of frame %d" % self.stamp


class WinProcess:
    """One Windows program started by Bench.start."""

    def __init__(self, popen, stdout_path, stderr_path, trace_path=None):
        self._popen = popen
        self.stdout_path, self.stderr_path = stdout_path, stderr_path
        self.trace_path = trace_path  # the shell's own trace (VARNHOLT_TRACE), for Varnholt.exe
        self._killed = False

    @property
    def running(self):
        return self._popen.poll() is None

    @property
    def pid(self):
        return self._popen.pid

    def wait(self, timeout):
        """Waits up to timeout*TIME_FACTOR seconds; the exit code, or None if it is still running. Raises
        EmulatorFault (after killing the program) when it is stuck in the emulator's fault loop."""
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while True:
            try:
                return self._popen.wait(max(0.0, min(0.5, deadline - time.monotonic())))
            except subprocess.TimeoutExpired:
                pass
            self.raise_on_emulator_fault()
            if time.monotonic() >= deadline:
                return None

    def exit_code(self, timeout):
        """Waits like wait() and returns the program's own exit code.

        Wine gives a process whose last thread has ended one second to finish its Unix exit (the atexit
        handlers of Mesa and LLVM among them) and then kills it with SIGKILL. On a loaded machine that
        second runs out, and a program that returned 0 is seen ending by signal 9. The shell's trace says
        with which code it left its entry point; when the process ended by SIGKILL that no one here sent,
        that code is the program's own. Without such a line the signal is reported as it came."""
        code = self.wait(timeout)
        if code == -signal.SIGKILL and not self._killed and self.trace_path:
            last = _tail(self.trace_path, 1)
            found = re.search(r"leaving with exit code (-?\d+)$", last[0].rstrip()) if last else None
            if found:
                return int(found.group(1))
        return code

    def trace_count(self, text):
        """How many lines of the shell's trace so far hold text (0 without a trace)."""
        if not self.trace_path:
            return 0
        try:
            with open(self.trace_path, "r", errors="replace") as f:
                return sum(1 for line in f if text in line)
        except OSError:
            return 0

    def trace_lines(self):
        """The lines of the shell's trace so far ([] without a trace)."""
        if not self.trace_path:
            return []
        try:
            with open(self.trace_path, "r", errors="replace") as f:
                return f.read().splitlines()
        except OSError:
            return []

    def press_answer(self, after_line):
        """The shell's answer to the first right-button press traced at or after line after_line: a
        PressAnswer, or None while the trace holds none."""
        for index, line in enumerate(self.trace_lines()[after_line:], start=after_line):
            if line.endswith(PRESS_TAKEN):
                return PressAnswer(True, index)
            at = line.find(PRESS_IGNORED)
            if at >= 0:
                return PressAnswer(False, index, int(line[at + len(PRESS_IGNORED):]))
        return None

    def last_presented_frame(self, after_line=0):
        """The number of the last frame the trace shows presented at or after line after_line, or -1."""
        last = -1
        for line in self.trace_lines()[after_line:]:
            found = _PRESENTED.search(line)
            if found:
                last = int(found.group(1))
        return last

    def wait_past_first_frames(self, bench, timeout=60):
        """Waits until the shell has presented the frames in which it takes no right-click (its first
        twelve), as its trace tells: on a loaded machine they can take seconds. True once past them."""
        return bool(bench.wait_until(lambda: self.trace_count("presented:") > FIRST_FRAMES_WITHOUT_CLICKS, timeout))

    def emulator_fault(self):
        """True when the program is stuck in a loop of faults that Wine cannot classify.

        Under qemu-user the signal context of a guest fault carries no trap number, so a fault that Wine
        would resolve (a guard or write-watched page) is reported as "unexpected trap -1" and retried for
        ever; it happens at random moments (seen while a window is shown). Never seen natively."""
        try:
            size = os.path.getsize(self.stderr_path)
            with open(self.stderr_path, "rb") as f:
                f.seek(max(0, size - 65536))
                return f.read().count(_FAULT_MARK) >= 50
        except OSError:
            return False

    def raise_on_emulator_fault(self):
        # Natively the loop is never the emulator's: a program that loops on faults there is stuck in a
        # crash of its own, and the caller's time-out reports it as what it is.
        if running_under_emulation() and self.running and self.emulator_fault():
            self.kill()
            raise EmulatorFault("%s: stuck in the emulator's fault loop" % self._popen.args[1])

    @property
    def returncode(self):
        return self._popen.poll()

    def kill(self):
        """Ends the Wine loader process of this program (the wineserver clean-up happens at bench exit)."""
        if self.running:
            self._killed = True
            self._popen.kill()
            self._popen.wait(30)

    def stdout(self):
        with open(self.stdout_path, "r", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, "r", errors="replace") as f:
            return f.read()


# ---------------------------------------------------------------------------------------------------------
# The base prefix

def _base_name():
    """The base prefix's folder name in the cache: one for 32-bit programs, one for 64-bit programs. Only
    code that copies the hives makes and reads these; the earlier prefix-base folders had theirs written by
    the benches, so they are never used again."""
    return "wine-base-win64" if programs_are_64_bit() else "wine-base"


_WINE32_LOADER = "/usr/lib/wine/wine"
_WINE64_LOADER = "/usr/lib/wine/wine64"


def _i386_emulated():
    try:
        with open("/proc/sys/fs/binfmt_misc/qemu-i386") as f:
            return f.readline().strip() == "enabled"
    except OSError:
        return False


def _make_prefix_command(work):
    """The command that makes a prefix ($WINEPREFIX) and waits for its wineserver to end (the registry
    reaches the disk then), through the loader of the programs under test. For 64-bit programs that is the
    64-bit loader alone: the wine script would start the 32-bit loader, which on a kernel without 32-bit
    support runs through qemu-user and takes about 6 minutes to make a prefix.

    The 64-bit wineboot still starts the 32-bit loader for the prefix's 32-bit half (the WoW64 setup: the
    syswow64 DLLs and their registrations), under emulation another 2 minutes; 64-bit programs never use
    that half. There, when a private mount namespace can be had (root, or an unprivileged user namespace),
    wineboot runs in one where the 32-bit loader is a program that fails at once: Wine then leaves the
    32-bit half out, and the prefix takes about 15 s."""
    if not (programs_are_64_bit() and os.path.exists(_WINE64_LOADER)):
        return ["sh", "-c", "wineboot -i; wineserver -w"]
    make = "%s wineboot -i; wineserver -w" % _WINE64_LOADER
    if not (_i386_emulated() and os.path.exists(_WINE32_LOADER) and shutil.which("unshare")):
        return ["sh", "-c", make]
    refuse = os.path.join(work, "no-32-bit-loader")
    with open(refuse, "w") as f:
        f.write("#!/bin/sh\nexit 1\n")
    os.chmod(refuse, 0o755)
    hide = 'mount --bind "$0" %s' % _WINE32_LOADER
    for unshare in (["unshare", "--mount"], ["unshare", "--map-root-user", "--mount"]):
        probe = subprocess.run(unshare + ["sh", "-c", hide, refuse], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60, check=False)
        if probe.returncode == 0:
            return unshare + ["sh", "-c", hide + " && { " + make + "; }", refuse]
    return ["sh", "-c", make]


_READY_FILE = "varnholt-bench-ready"
_REGISTRY_ADDITIONS = (
    # Without a window manager, decorations make Wine shrink captioned windows; undecorated windows keep
    # X geometry equal to the Win32 window rectangle.
    ("[Software\\\\Wine\\\\X11 Driver]", '"Decorated"="N"'),
    # A crash ends the process instead of leaving winedbg's dialog open.
    ("[Software\\\\Wine\\\\WineDbg]", '"ShowCrashDialog"=dword:00000000'),
)


def _wine_version():
    try:
        out = subprocess.run([wine_loader("") if not programs_are_64_bit() else "/usr/lib/wine/wine64", "--version"], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        out = ""
    return out.strip() or "unknown"


def _add_registry_values(user_reg):
    with open(user_reg, "a") as f:
        stamp = int(time.time())
        for key, value in _REGISTRY_ADDITIONS:
            f.write("\n%s %d\n%s\n" % (key, stamp, value))


def ensure_base_prefix(display):
    """Creates the base prefix once (under a lock) and returns its path. display: an X display for wineboot."""
    with open(_base_lock_path(), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return _ensure_base_prefix_locked(display)


def copy_base_prefix(display, target):
    """Copies the base prefix (made first if need be) to target. The copy holds the lock shared, so a base
    being made anew (another Wine version) is never read half-removed or half-made."""
    with open(_base_lock_path(), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        base = _ensure_base_prefix_locked(display)
        fcntl.flock(lock, fcntl.LOCK_SH)
        copy_prefix(base, target)


def _base_lock_path():
    return os.path.join(cache_dir(), _base_name() + ".lock")


def _ensure_base_prefix_locked(display):
    cache = cache_dir()
    name = _base_name()
    base = os.path.join(cache, name)
    version = _wine_version()
    ready = os.path.join(base, _READY_FILE)
    if os.path.isfile(ready):
        with open(ready) as f:
            if f.read().strip() == version:
                return base
    # Missing, unfinished or made by another Wine version: build it anew beside, then swap it in.
    shutil.rmtree(base, ignore_errors=True)
    work = tempfile.mkdtemp(prefix=name + ".", dir=cache)
    prefix = os.path.join(work, "prefix")
    home = os.path.join(cache, "home")
    os.makedirs(home, exist_ok=True)
    env = _wine_environment(prefix, display, home)
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no Mono/Gecko installer dialogs
    made = subprocess.run(_make_prefix_command(work), env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=3600, check=False)
    hives = [os.path.join(prefix, name) for name in ("system.reg", "user.reg", "userdef.reg")]
    if made.returncode != 0 or not all(os.path.isfile(h) and os.path.getsize(h) > 0 for h in hives):
        # Never marked ready: the next bench makes it again rather than every bench using a broken base.
        shutil.rmtree(work, ignore_errors=True)
        raise RuntimeError("making the base prefix failed (exit code %d%s)" % (
            made.returncode, "" if made.returncode else ", registry hives missing"))
    _add_registry_values(os.path.join(prefix, "user.reg"))
    with open(os.path.join(prefix, _READY_FILE), "w") as f:
        f.write(version + "\n")
    os.rename(prefix, base)
    shutil.rmtree(work, ignore_errors=True)
    return base


_LINK_MIN_BYTES = 64 * 1024


def copy_prefix(base, target):
    """Copies a prefix: files of 64 KiB and more under drive_c are hard links (DLLs, never written); the
    rest, the registry hives above all, are copies of their own."""
    for root, dirs, files in os.walk(base):
        rel = os.path.relpath(root, base)
        may_link = rel == "drive_c" or rel.startswith("drive_c" + os.sep)
        out_dir = os.path.join(target, rel) if rel != "." else target
        os.makedirs(out_dir, exist_ok=True)
        for name in dirs + files:
            src = os.path.join(root, name)
            dst = os.path.join(out_dir, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
                if name in dirs:
                    dirs.remove(name)  # os.walk does not descend into links; keep the lists consistent
            elif name in files:
                if may_link and os.path.getsize(src) >= _LINK_MIN_BYTES:
                    try:
                        os.link(src, dst)
                        continue
                    except OSError:
                        pass
                shutil.copy2(src, dst)


def _wine_environment(prefix, display, home):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        # Quiet but for the fault handler's errors, which reveal the emulator fault below.
        "WINEDEBUG": os.environ.get("VARNHOLT_WINEDEBUG", "-all,err+seh"),
        "DISPLAY": display,
        "HOME": home,
        "LC_ALL": "C.UTF-8",
        # GStreamer builds its plugin registry once (about 0.7 s); keep it between runs.
        "GST_REGISTRY": os.path.join(cache_dir(), "gstreamer-registry.%s.bin"
                                     % ("x86_64" if programs_are_64_bit() else "i686")),
    })
    if running_under_emulation():
        # Code that Mesa's llvmpipe compiles with LLVM crashes the process inside qemu-user (SIGSEGV, at
        # random moments, also with its LLVM vertex stage off). The plain software rasteriser without LLVM
        # is reliable there, but slow: one zoomed full-screen glDrawPixels takes minutes.
        env.setdefault("GALLIUM_DRIVER", "softpipe")
        env.setdefault("DRAW_USE_LLVM", "0")
    env.pop("WINELOADER", None)
    env.pop("WINESERVER", None)
    return env


_ASOUNDRC = """pcm.!default { type plug slave.pcm "nullsink" }
pcm.nullsink { type null }
ctl.!default { type hw card 0 }
"""

# ---------------------------------------------------------------------------------------------------------
# Processor use of a prefix's processes
#
# Method: every Wine process of a prefix (the programs, the wineserver, services.exe, explorer.exe and the
# rest that Wine starts for it) inherits the environment of the loader that started it, WINEPREFIX included;
# /proc/<pid>/environ shows the environment a process started with. So the processes of a prefix are those
# whose environment holds WINEPREFIX=<the prefix>. The processor time of a process is utime + stime of
# /proc/<pid>/stat, which sums all its threads, live and ended (llvmpipe's rasteriser threads, Wine's own).
# A process is keyed by its pid and start time, so a reused pid is a new process. Programs under qemu-user
# show as the emulator's process, which is what they cost.

_CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _proc_stat(pid):
    """(start time in ticks, processor seconds) of a process, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()  # the name in parentheses may hold spaces
    utime, stime, start = int(fields[11]), int(fields[12]), int(fields[19])  # fields 14, 15, 22 of stat(5)
    return start, (utime + stime) / _CLOCK_TICKS


def prefix_pids(prefix):
    """Pids of the live processes that were started with WINEPREFIX=prefix."""
    wanted = b"WINEPREFIX=" + os.path.realpath(prefix).encode()
    alternative = b"WINEPREFIX=" + prefix.encode()
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                variables = f.read().split(b"\0")
        except OSError:
            continue  # gone meanwhile, or not ours to read
        if wanted in variables or alternative in variables:
            pids.append(int(name))
    return pids


def cpu_snapshot(pids):
    """{(pid, start ticks): processor seconds} of the given processes that are still alive."""
    snapshot = {}
    for pid in pids:
        stat = _proc_stat(pid)
        if stat is not None:
            snapshot[(pid, stat[0])] = stat[1]
    return snapshot


def cpu_seconds_between(before, after):
    """Processor seconds spent between two snapshots: for a process in both, the difference; for one that
    started in between, all of it. A process that ended in between is missed for its last part (its final
    times vanish with it); the bench's programs outlive its measurements."""
    return sum(seconds - before.get(key, 0.0) for key, seconds in after.items())


def summary(values):
    """{count, median, max, min} of a list of figures (None entries, time-outs, are counted apart)."""
    measured = sorted(v for v in values if v is not None)
    result = {"count": len(measured), "timeouts": len(values) - len(measured)}
    if measured:
        middle = len(measured) // 2
        result["median"] = (measured[middle] if len(measured) % 2
                            else (measured[middle - 1] + measured[middle]) / 2)
        result["max"], result["min"] = measured[-1], measured[0]
    return result


# ---------------------------------------------------------------------------------------------------------
# Typing into Wine's Notepad: the latency of a key typed into another Wine program


class NotepadTyping:
    """Wine's Notepad in a bench's prefix, and the time a typed key takes to show in it.

    A key's latency is measured from the XTest key press to the first screen read-back in which its glyph
    shows in the text line, polling a strip of the screen a few pixels high (about a millisecond a read, so
    the floor of the method is a few milliseconds plus Notepad's own drawing). The caret blinks at the end
    of the text: the columns around it are left out of the comparison, and since a glyph is wider than
    that band, a new character always shows beyond it.

    Low-level hooks of another program in the same prefix sit in the path of every key: Wine hands each key
    to the hooking thread and waits for it, so a key shows late while that thread is busy.

    Keys go to Wine's foreground window, whatever lies under the pointer: Notepad from its start until a
    click on another Wine window makes that one the foreground (a left click on Notepad's text takes the
    keyboard back). So keys typed for another program also reach Notepad: count them with typed_elsewhere().
    The probe still moves the pointer over Notepad before it types, where X gives the keyboard.
    """

    TITLE = "Untitled - Notepad"
    _CARET_BAND = 2       # columns left out on each side of the caret (a glyph is 5 or more wide)
    _MARGIN_RIGHT = 40    # the vertical scroll bar and room for the next glyph

    def __init__(self, bench, process, window):
        self.bench, self.process, self.window = bench, process, window
        self.strip = None     # (x, y, width, height) of the text line on the screen
        self._background = None
        self._start_edge = 0  # column of the text's left edge in the strip
        self._typed = 0

    def move_to(self, x, y):
        """Moves Notepad's window to x, y (the X side moves it; Wine follows), before calibrate()."""
        env = {**os.environ, "DISPLAY": self.bench.display_name}
        subprocess.run(["xdotool", "windowmove", str(self.window.xid), str(x), str(y)], env=env, timeout=30,
                       check=False)
        self.window = self.bench.wait_for_window(self.TITLE, predicate=lambda w: (w.x, w.y) == (x, y))
        self.strip = None

    def point_at(self):
        """Moves the pointer over Notepad's text."""
        w = self.window
        self.bench.move(w.x + w.width // 2, w.y + w.height // 2)

    # -- finding the text line ------------------------------------------------------------------------------

    def calibrate(self, key="w", settle=1.5):
        """Types three keys and finds the screen rows they changed: the text line to poll. Returns the strip."""
        self.point_at()
        self.bench.wait_for_focus(self.window)
        time.sleep(0.3 * TIME_FACTOR)
        w = self._visible_part()
        before = self.bench.region(w.x, w.y, w.width, w.height)
        for _ in range(3):
            self.bench.tap(key, hold=0.03)
            time.sleep(0.05)
        self._typed += 3
        changed = self.bench.wait_until(lambda: self._changed_box(before), timeout=30, interval=0.1)
        if not changed:
            raise RuntimeError("nothing typed into Notepad showed on the screen")
        time.sleep(settle * TIME_FACTOR)  # all three glyphs drawn
        left, top, _right, bottom = self._changed_box(before)
        x = w.x + max(0, left - 4)
        self.strip = (x, w.y + max(0, top - 2), w.x + w.width - self._MARGIN_RIGHT - x, bottom - top + 5)
        shot = self._read()
        self._background = shot.pixel(shot.width // 2, shot.height // 2)  # far from three glyphs
        # The edit control's border may lie in the padding (it changes colour with the focus): keep the rows
        # that are background in the middle of the line.
        rows = [y for y in range(shot.height) if shot.pixel(shot.width // 2, y) == self._background]
        self.strip = (x, self.strip[1] + rows[0], self.strip[2], rows[-1] - rows[0] + 1)
        self._start_edge = 4
        return self.strip

    def _visible_part(self):
        """The part of the window on the screen (a window may reach past its edges), as a Window."""
        w = self.window
        x, y = max(0, w.x), max(0, w.y)
        right, bottom = min(self.bench.width, w.x + w.width), min(self.bench.height, w.y + w.height)
        return Window(w.xid, w.title, x, y, right - x, bottom - y, w.viewable, w.iconic)

    def _changed_box(self, before):
        """Bounding box (left, top, right, bottom) in pixels of the window's visible part of what differs
        from before, or None."""
        w = self._visible_part()
        now = self.bench.region(w.x, w.y, w.width, w.height)
        rows = [y for y in range(w.height)
                if now.rgb[y * w.width * 3:(y + 1) * w.width * 3] != before.rgb[y * w.width * 3:(y + 1) * w.width * 3]]
        if not rows:
            return None
        # The first band of changed rows is the text line; the status bar's "Ln 1, Col 4" changes too.
        band = [rows[0]]
        for y in rows[1:]:
            if y - band[-1] > 3:
                break
            band.append(y)
        rows = band
        columns = [x for x in range(w.width)
                   if any(now.pixel(x, y) != before.pixel(x, y) for y in rows)]
        return (columns[0], rows[0], columns[-1], rows[-1])

    def _read(self):
        return self.bench.region(*self.strip)

    def _text_edge(self, shot):
        """The rightmost column of the strip that is not background (the caret or the last glyph)."""
        for x in range(shot.width - 1, -1, -1):
            if any(shot.pixel(x, y) != self._background for y in range(shot.height)):
                return x
        return 0

    # -- measuring ------------------------------------------------------------------------------------------

    def latency(self, key="w", timeout=10.0):
        """Types one key and returns the seconds until its glyph shows, or None after timeout*TIME_FACTOR."""
        if self.strip is None:
            self.calibrate(key)
        self.point_at()
        base = self._read()
        if self._text_edge(base) > base.width - self._MARGIN_RIGHT // 2:
            self.clear()
            base = self._read()
        edge = self._text_edge(base)
        lo = max(0, edge - self._CARET_BAND) * 3
        hi = min(base.width, edge + self._CARET_BAND + 1) * 3
        stride = base.width * 3
        rows = [(base.rgb[y * stride:y * stride + lo], base.rgb[y * stride + hi:(y + 1) * stride])
                for y in range(base.height)]

        def shows(shot):
            for y, (left, right) in enumerate(rows):
                row = shot.rgb[y * stride:(y + 1) * stride]
                if row[:lo] != left or row[hi:] != right:
                    return True
            return False

        code = self.bench._keycode(key)
        released = False
        start = time.monotonic()
        self.bench.keycode_down(code)
        deadline = start + timeout * TIME_FACTOR
        try:
            while True:
                now = time.monotonic()
                if not released and now - start >= 0.03:
                    self.bench.keycode_up(code)
                    released = True
                if shows(self._read()):
                    return time.monotonic() - start
                if now >= deadline:
                    return None
                time.sleep(0.002)
        finally:
            if not released:
                self.bench.keycode_up(code)
            self._typed += 1

    def latencies(self, count, key="w", gap=0.25, timeout=10.0):
        """Types count keys one after another (each once the last one showed, then gap seconds); returns the
        list of latencies (None for a key that did not show within timeout)."""
        values = []
        for _ in range(count):
            values.append(self.latency(key, timeout))
            time.sleep(gap)
        return values

    def typed_elsewhere(self, count):
        """Counts keys that reached Notepad without this probe (Notepad has the keyboard while another
        program's keys are typed), so that clear() erases them too."""
        self._typed += count

    def clear(self, timeout=30):
        """Erases what was typed (BackSpace for each key) and waits until the line is empty again."""
        self.point_at()
        for _ in range(self._typed):
            self.bench.tap("BackSpace", hold=0.02)
            time.sleep(0.01)
        self._typed = 0
        emptied = self.bench.wait_until(lambda: self._text_edge(self._read()) <= self._start_edge + self._CARET_BAND,
                                        timeout=timeout, interval=0.1)
        if not emptied:
            raise RuntimeError("Notepad's text line did not empty")


# ---------------------------------------------------------------------------------------------------------
# What a failing test leaves behind
#
# Every bench logs what it does to the programs (pointer moves, buttons, keys) on the monotonic clock, and
# every Varnholt.exe it starts writes its own trace (VARNHOLT_TRACE: input taken, clicks with the
# identifier under the cursor, selection changes, frames presented; its first line gives its start on the
# same clock). When a test fails or errs, the screen of every open bench is saved, and the test's output
# names the folder and shows the end of each log, so that one run's output is enough to tell whether the
# shell, its screen or the test was behind. A run without failures removes the folder.

_artifacts = None
_failure_seen = False
_bench_count = 0


def artifacts_dir():
    """This test process's folder of logs and screenshots ($VARNHOLT_TEST_ARTIFACTS, default a folder
    varnholt-test-artifacts under the temporary folder), made on first use."""
    global _artifacts
    if _artifacts is None:
        root = os.environ.get("VARNHOLT_TEST_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                         "varnholt-test-artifacts")
        os.makedirs(root, exist_ok=True)
        name = os.path.splitext(os.path.basename(sys.argv[0] or "bench"))[0] or "bench"
        _artifacts = tempfile.mkdtemp(prefix=time.strftime(name + "-%H%M%S-"), dir=root)
    return _artifacts


def _tail(path, lines):
    try:
        with open(path, "r", errors="replace") as f:
            return f.readlines()[-lines:]
    except OSError:
        return []


def report_failure_artifacts(test, lines=40):
    """Saves the screen of every open bench and prints where the logs are, with the end of each."""
    global _failure_seen
    _failure_seen = True
    folder = artifacts_dir()
    for bench in list(_open_benches):
        with contextlib.suppress(Exception):
            bench.save_screen(os.path.join(folder, "bench%d-at-failure.png" % bench.number))
    out = sys.stderr
    out.write("\n--- diagnostics for %s: %s\n" % (test, folder))
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        out.write("    %s\n" % path)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".log"):
            out.write("--- last %d lines of %s\n" % (lines, name))
            out.writelines("    " + line for line in _tail(os.path.join(folder, name), lines))
    out.write("---\n")
    out.flush()


def _hook_unittest_results():
    original_failure = unittest.TestResult.addFailure
    original_error = unittest.TestResult.addError

    def add_failure(self, test, err):
        with contextlib.suppress(Exception):
            report_failure_artifacts(test)
        return original_failure(self, test, err)

    def add_error(self, test, err):
        with contextlib.suppress(Exception):
            report_failure_artifacts(test)
        return original_error(self, test, err)

    unittest.TestResult.addFailure = add_failure
    unittest.TestResult.addError = add_error


_hook_unittest_results()


@atexit.register
def _remove_artifacts_of_a_clean_run():
    if _artifacts is not None and not _failure_seen and not os.environ.get("VARNHOLT_BENCH_KEEP"):
        shutil.rmtree(_artifacts, ignore_errors=True)


# ---------------------------------------------------------------------------------------------------------
# The bench


class Bench:
    """A private X display and Wine prefix with input injection and screen read-back. Use it with `with`."""

    def __init__(self, width=1920, height=1080, key_repeat=False):
        self.width, self.height = width, height
        self.key_repeat = key_repeat
        self.folder = None
        self.display_name = None
        self.prefix = None
        self.env = None
        self._xvfb = None
        self._dpy = None
        self._processes = []
        self._x11 = self._xtst = None
        global _bench_count
        _bench_count += 1
        self.number = _bench_count
        self._actions = None
        self._timed_out_waits = 0

    # -- life cycle ---------------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._open()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _open(self):
        _open_benches.add(self)
        self.folder = tempfile.mkdtemp(prefix="varnholt-bench-")
        self._start_xvfb()
        self._x11, self._xtst = _load_x11()
        self._x11.XSetErrorHandler(_count_x_error)
        self._dpy = self._x11.XOpenDisplay(self.display_name.encode())
        if not self._dpy:
            raise RuntimeError("cannot open X display " + self.display_name)
        if self.key_repeat:
            self._x11.XAutoRepeatOn(self._dpy)
        else:
            self._x11.XAutoRepeatOff(self._dpy)  # a held key is one key-down until the test releases it
        self._x11.XSync(self._dpy, 0)
        self.prefix = os.path.join(self.folder, "prefix")
        copy_base_prefix(self.display_name, self.prefix)
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(_ASOUNDRC)  # no sound card here: an ALSA null device lets the media control play
        self.env = _wine_environment(self.prefix, self.display_name, home)
        # The display's size as the bench made it: what a program's tests expect the desktop to measure.
        self.env["VARNHOLT_BENCH_DESKTOP"] = "%dx%d" % (self.width, self.height)
        self._actions = open(os.path.join(artifacts_dir(), "bench%d-actions.log" % self.number), "w")
        self.log("bench on display %s, %d x %d" % (self.display_name, self.width, self.height))

    def log(self, text):
        """One line of the bench's action log, stamped with the monotonic clock in milliseconds."""
        if self._actions is not None:
            if len(text) > 300:
                text = text[:300] + "... (%d characters)" % len(text)
            self._actions.write("%12.1f ms  %s\n" % (time.monotonic() * 1000.0, text))
            self._actions.flush()

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
                 "-screen", "0", "%dx%dx24" % (self.width, self.height)],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            os.close(write_fd)
            write_fd = -1
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not report its display")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before reporting its display")
                number += chunk
            self.display_name = ":" + number.decode().strip()
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    def close(self):
        """Ends every process the bench started and removes its folder. Safe to call twice."""
        _open_benches.discard(self)
        if self._dpy:
            with contextlib.suppress(Exception):
                self.screen().save(os.path.join(artifacts_dir(), "bench%d-last-screen.ppm" % self.number))
        if self._actions is not None:
            self._actions.close()
            self._actions = None
        for n, proc in enumerate(self._processes):
            with contextlib.suppress(OSError):
                if os.path.getsize(proc.stderr_path) > 0:
                    shutil.copyfile(proc.stderr_path,
                                    os.path.join(artifacts_dir(), "bench%d-proc%d.stderr.txt" % (self.number, n)))
        for proc in self._processes:
            with contextlib.suppress(Exception):
                proc.kill()
        self._processes = []
        if self.env is not None:
            with contextlib.suppress(Exception):
                subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                subprocess.run(["wineserver", "-w"], env=self.env, timeout=60, check=False,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env = None
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait(10)
            self._xvfb = None
        if self.folder and not os.environ.get("VARNHOLT_BENCH_KEEP"):
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    # -- programs -----------------------------------------------------------------------------------------

    def start(self, exe, args=(), cwd=None):
        """Starts a Windows program (Linux path to the .exe) with arguments in cwd (a Linux folder, which
        the program sees as Z:\\...; default the bench folder). Returns a WinProcess."""
        n = len(self._processes)
        out = os.path.join(self.folder, "proc%d.stdout" % n)
        err = os.path.join(self.folder, "proc%d.stderr" % n)
        env = dict(self.env)
        trace = None
        if os.path.basename(exe).lower() == "varnholt.exe":
            trace = os.path.join(artifacts_dir(), "bench%d-shell%d.log" % (self.number, n))
            env["VARNHOLT_TRACE"] = windows_path(trace)
        self.log("start %s %r" % (os.path.basename(exe), list(args)))
        with open(out, "wb") as out_f, open(err, "wb") as err_f:
            popen = subprocess.Popen([wine_loader(exe), os.path.abspath(exe)] + list(args), cwd=cwd or self.folder,
                                     env=env, stdin=subprocess.DEVNULL, stdout=out_f, stderr=err_f)
        proc = WinProcess(popen, out, err, trace)
        self._processes.append(proc)
        return proc

    def run_to_end(self, argv, timeout, cwd=None):
        """Runs argv[0] (a Windows program) with argv[1:] to its end; returns a Result. On time-out the
        program is killed and the result code is 124."""
        proc = self.start(argv[0], argv[1:], cwd=cwd or os.getcwd())
        code = proc.wait(timeout)  # may raise EmulatorFault
        if code is None:
            proc.kill()
            code = 124
        return Result(code, proc.stdout(), proc.stderr())

    def wine(self, *args, timeout=60):
        """Runs a Wine command in the bench's prefix (for example "reg", "query", ...); returns a Result."""
        loader = "/usr/lib/wine/wine64" if programs_are_64_bit() else "wine"
        r = subprocess.run([loader] + list(args), env=self.env, capture_output=True, text=True,
                           timeout=timeout * TIME_FACTOR, check=False)
        return Result(r.returncode, r.stdout, r.stderr)

    def start_notepad(self, timeout=30):
        """Starts Wine's Notepad in the bench's prefix (with the 64-bit loader when the programs under test are
        64-bit) and waits for its window; returns a NotepadTyping. Notepad starts as the foreground window,
        which Wine gives the keys."""
        loader = "/usr/lib/wine/wine64" if programs_are_64_bit() else "wine"
        n = len(self._processes)
        out = os.path.join(self.folder, "proc%d.stdout" % n)
        err = os.path.join(self.folder, "proc%d.stderr" % n)
        with open(out, "wb") as out_f, open(err, "wb") as err_f:
            popen = subprocess.Popen([loader, "notepad"], cwd=self.folder, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=out_f, stderr=err_f)
        proc = WinProcess(popen, out, err)
        self._processes.append(proc)
        window = self.wait_for_window(NotepadTyping.TITLE, timeout, predicate=lambda w: w.shown)
        return NotepadTyping(self, proc, window)

    # -- processor use --------------------------------------------------------------------------------------

    def prefix_pids(self, with_display=False):
        """Pids of every process of this bench's Wine prefix (see prefix_pids); with_display adds the bench's
        own X server, which does the X side of every frame the programs show."""
        pids = prefix_pids(self.prefix)
        if with_display and self._xvfb is not None:
            pids.append(self._xvfb.pid)
        return pids

    def prefix_cpu_seconds(self, with_display=False):
        """Processor seconds (user + system, all threads) used so far by the live processes of the prefix."""
        return sum(cpu_snapshot(self.prefix_pids(with_display)).values())

    def cores_busy(self, seconds, during=None, with_display=False):
        """Cores kept busy by the prefix's processes over a window of seconds (wall time, not scaled):
        their processor seconds in the window divided by its length. during, if given, is called with the
        window's end (a time.monotonic() value) and may act meanwhile (move the pointer, type); the window
        is its own length if it runs over. Processes that start within the window count from their start."""
        before = cpu_snapshot(self.prefix_pids(with_display))
        start = time.monotonic()
        end = start + seconds
        if during is not None:
            during(end)
        left = end - time.monotonic()
        if left > 0:
            time.sleep(left)
        after = cpu_snapshot(self.prefix_pids(with_display))
        return cpu_seconds_between(before, after) / (time.monotonic() - start)

    # -- input --------------------------------------------------------------------------------------------

    def _keycode(self, name):
        keysym = self._x11.XStringToKeysym(name.encode())
        if keysym == 0:
            raise ValueError("unknown X keysym name: %r" % name)
        code = self._x11.XKeysymToKeycode(self._dpy, keysym)
        if code == 0:
            raise ValueError("keysym %r has no keycode on this display" % name)
        return code

    def _sync(self):
        self._x11.XFlush(self._dpy)
        self._x11.XSync(self._dpy, 0)

    def keycode_down(self, code):
        """Presses a raw X keycode (62 is the right Shift; xdotool would press both Shift keys)."""
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        self._sync()
        self.log("keycode %d down" % code)

    def keycode_up(self, code):
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        self._sync()
        self.log("keycode %d up" % code)

    def input_focus(self):
        """The X window that has the keyboard focus, and its ancestors: a set of X window ids."""
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self._x11.XGetInputFocus.argtypes = [_Display, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        self._x11.XGetInputFocus(self._dpy, ctypes.byref(focus), ctypes.byref(revert))
        chain, window = set(), focus.value
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        if window == 1:
            # PointerRoot: the keys go to the window under the pointer.
            child, x, y, state = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
            self._x11.XQueryPointer.argtypes = [_Display, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
                [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]
            self._x11.XQueryPointer(self._dpy, self._x11.XDefaultRootWindow(self._dpy), ctypes.byref(root),
                                    ctypes.byref(child), ctypes.byref(x), ctypes.byref(y), ctypes.byref(x),
                                    ctypes.byref(y), ctypes.byref(state))
            window = child.value
        children, count = ctypes.c_void_p(), ctypes.c_uint()
        self._x11.XQueryTree.argtypes = [_Display, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                                         ctypes.POINTER(ctypes.c_uint)]
        while window > 1 and window not in chain:  # 0 is None, 1 PointerRoot
            chain.add(window)
            if not self._x11.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                        ctypes.byref(children), ctypes.byref(count)):
                break
            if children:
                self._x11.XFree(children)
            window = parent.value
        return chain

    def wait_for_focus(self, window, timeout=10):
        """Waits until window (a Window) has the keyboard focus: keys typed before then go elsewhere, on a
        loaded machine for a good part of a second. True once it has."""
        return bool(self.wait_until(lambda: window.xid in self.input_focus(), timeout, interval=0.02))

    def close_window(self, window):
        """Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW message,
        which Wine turns into the system close command (WM_CLOSE). Needs no keyboard focus."""

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

        self._x11.XInternAtom.restype = ctypes.c_ulong
        self._x11.XInternAtom.argtypes = [_Display, ctypes.c_char_p, ctypes.c_int]
        protocols = self._x11.XInternAtom(self._dpy, b"WM_PROTOCOLS", 0)
        delete = self._x11.XInternAtom(self._dpy, b"WM_DELETE_WINDOW", 0)
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.send_event = 1
        event.window = window.xid
        event.message_type = protocols
        event.format = 32
        event.data[0] = delete
        event.data[1] = 0  # CurrentTime
        self._x11.XSendEvent.argtypes = [_Display, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self._x11.XSendEvent(self._dpy, window.xid, 0, 0, ctypes.byref(event))
        self._sync()

    def key_down(self, name):
        """Presses a key by X keysym name ("Escape", "F5", "bracketright", "comma", "0", "p", "Shift_L")."""
        self.keycode_down(self._keycode(name))

    def key_up(self, name):
        self.keycode_up(self._keycode(name))

    def tap(self, name, hold=0.15):
        """Key down, hold for hold*TIME_FACTOR seconds, key up. The shell sees a key only when a frame's
        message dispatch falls between down and up: hold it at least a frame long."""
        code = self._keycode(name)
        self.keycode_down(code)
        time.sleep(hold * TIME_FACTOR)
        self.keycode_up(code)

    key = tap

    def move(self, x, y):
        """Moves the pointer to absolute screen position x, y. Keyboard focus follows the pointer (no window
        manager), so keys reach the Wine window under the pointer."""
        self._xtst.XTestFakeMotionEvent(self._dpy, 0, x, y, 0)
        self._sync()
        self.log("pointer to %d,%d" % (x, y))

    def right_down(self):
        self._xtst.XTestFakeButtonEvent(self._dpy, 3, 1, 0)
        self._sync()
        self.log("right button down")

    def right_up(self):
        self._xtst.XTestFakeButtonEvent(self._dpy, 3, 0, 0)
        self._sync()
        self.log("right button up")

    def right_click(self, hold=0.15):
        """Right button down, hold*TIME_FACTOR seconds, up."""
        self.right_down()
        time.sleep(hold * TIME_FACTOR)
        self.right_up()

    # -- screen -------------------------------------------------------------------------------------------

    def screen(self):
        """Reads the whole screen back from the X server; returns a Screen."""
        return self.region(0, 0, self.width, self.height)

    def region(self, x, y, width, height):
        """Reads a rectangle of the screen (x, y from the top-left) back from the X server; returns a Screen
        of width x height. A small region reads in about a millisecond, so it can be polled."""
        root = self._x11.XDefaultRootWindow(self._dpy)
        all_planes = ctypes.c_ulong(-1).value
        image = self._x11.XGetImage(self._dpy, root, x, y, width, height, all_planes, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise RuntimeError("unexpected screen format: %d bits per pixel" % img.bits_per_pixel)
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            if img.bytes_per_line != img.width * 4:
                raw = b"".join(raw[r * img.bytes_per_line:r * img.bytes_per_line + img.width * 4]
                               for r in range(img.height))
            rgb = bytearray(img.width * img.height * 3)
            # 24-bit TrueColor in 32-bit little-endian words: bytes B, G, R, unused.
            rgb[0::3] = raw[2::4]
            rgb[1::3] = raw[1::4]
            rgb[2::3] = raw[0::4]
            return Screen(img.width, img.height, bytes(rgb))
        finally:
            self._x11.XDestroyImage(image)

    def save_screen(self, path):
        """Saves a screenshot for debugging (PPM, or PNG by extension); returns the written path."""
        return self.screen().save(path)

    # -- windows ------------------------------------------------------------------------------------------

    def find_windows(self, title):
        """X ids of the windows whose title is exactly title."""
        pattern = "^" + re.escape(title) + "$"
        r = subprocess.run(["xdotool", "search", "--name", pattern], env={**os.environ, "DISPLAY": self.display_name},
                           capture_output=True, text=True, timeout=30, check=False)
        return [int(line) for line in r.stdout.split() if line.strip().isdigit()]

    def _describe(self, xid, title):
        attrs = _XWindowAttributes()
        before = _x_errors[0]
        self._x11.XGetWindowAttributes(self._dpy, xid, ctypes.byref(attrs))
        x, y, child = ctypes.c_int(), ctypes.c_int(), _XID()
        root = self._x11.XDefaultRootWindow(self._dpy)
        self._x11.XTranslateCoordinates(self._dpy, xid, root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                        ctypes.byref(child))
        iconic = self._wm_state(xid) == 3
        self._x11.XSync(self._dpy, 0)
        if _x_errors[0] != before:
            return None
        return Window(xid, title, x.value, y.value, attrs.width, attrs.height, attrs.map_state == 2, iconic)

    def _wm_state(self, xid):
        atom = self._x11.XInternAtom(self._dpy, b"WM_STATE", 0)
        actual_type, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x11.XGetWindowProperty(self._dpy, xid, atom, 0, 2, 0, atom, ctypes.byref(actual_type),
                                              ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                              ctypes.byref(data))
        state = None
        if status == 0 and data.value:
            if count.value >= 1 and fmt.value == 32:
                state = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0]
            self._x11.XFree(data)
        return state

    def window(self, title):
        """The first window titled exactly title, or None."""
        for xid in self.find_windows(title):
            described = self._describe(xid, title)
            if described is not None:
                return described
        return None

    def wait_for_window(self, title, timeout=20, predicate=None):
        """Polls until a window titled title exists (and predicate(window) holds); returns it or raises
        TimeoutError after timeout*TIME_FACTOR seconds."""
        def probe():
            w = self.window(title)
            return w if w is not None and (predicate is None or predicate(w)) else None
        found = self.wait_until(probe, timeout, interval=0.2)
        if found is None:
            raise TimeoutError("no window %r%s" % (title, " in the expected state" if predicate else ""))
        return found

    def wait_until(self, predicate, timeout=20, interval=0.1, may_time_out=False):
        """Polls predicate until true (returns its value) or timeout*TIME_FACTOR seconds (returns None).
        Raises EmulatorFault when a program of the bench is stuck in the emulator's fault loop.

        A wait meant to hold that times out saves the screen as it ended among the test's artifacts; one
        that may time out by design (a look that is tried again, a settling) passes may_time_out and saves
        nothing, since reading and writing a whole screen would stretch the time it is part of."""
        def checked():
            for proc in self._processes:
                proc.raise_on_emulator_fault()
            return predicate()
        started = time.monotonic()
        value = wait_until(checked, timeout, interval)
        self.log("waited %.2f s for %s: %s" % (time.monotonic() - started, getattr(predicate, "__qualname__", "?"),
                                              "held" if value else "timed out"))
        if not value and not may_time_out:
            # A wait that a test goes on from (another try) leaves no screenshot of its own otherwise.
            self._timed_out_waits += 1
            with contextlib.suppress(Exception):
                shot = os.path.join(artifacts_dir(), "bench%d-timed-out-wait%d.ppm" % (self.number,
                                                                                        self._timed_out_waits))
                self.screen().save(shot)
                self.log("the screen as the wait ended: %s" % shot)
        return value

    def hold_key_until(self, name, condition, timeout, interval=0.1, tries=5):
        """Holds a key down until condition() holds, then releases it; returns what wait_until returned.
        With auto-repeat off a held key is one key-down however slow the frames are: exactly one press.

        With the bench's one traced shell running, the press is judged by its trace: a key it has not
        recorded after a few seconds in which it went on presenting frames was dropped on its way (seen
        under load: a key held 20 s that never reached the hooks), and is released and pressed again. A
        key it recorded is never pressed again."""
        shell = self._traced_shell()
        vk = _VIRTUAL_KEYS.get(name)
        if shell is None or vk is None:
            self.key_down(name)
            try:
                return self.wait_until(condition, timeout, interval)
            finally:
                self.key_up(name)
        recorded = "key %d down" % vk

        def recorded_after(line):
            return any(text.endswith(recorded) for text in shell.trace_lines()[line:])
        for attempt in range(tries):
            lines_before = len(shell.trace_lines())
            pressed_at = time.monotonic()
            self.key_down(name)
            try:
                def taken_or_lost():
                    if recorded_after(lines_before) or not shell.running:
                        return True
                    presented = sum(1 for text in shell.trace_lines()[lines_before:] if _PRESENTED.search(text))
                    return time.monotonic() - pressed_at > _KEY_LOST_AFTER * TIME_FACTOR and presented >= 2
                self.wait_until(taken_or_lost, timeout, interval)
                if recorded_after(lines_before) or not shell.running:
                    return self.wait_until(condition, timeout, interval)
            finally:
                self.key_up(name)
            # A key that arrives after all is taken, not pressed again.
            if self.wait_until(lambda: recorded_after(lines_before), 0.5, interval, may_time_out=True):
                return self.wait_until(condition, timeout, interval)
            self.log("key %s: not recorded by the shell (attempt %d); pressing it again" % (name, attempt + 1))
        return None

    def hold_right_until(self, condition, timeout, interval=0.1):
        """Holds the right button down until condition() holds, then releases it; returns what wait_until
        returned. The shell takes the press; a press and release handled in one slow frame's message
        dispatch would be no click at all, and holding keeps them apart."""
        self.right_down()
        try:
            return self.wait_until(condition, timeout, interval)
        finally:
            self.right_up()

    def right_click_until(self, point, condition, tries=10, timeout=20, interval=0.1, park=None, look_early=False):
        """Presses the right button at point until the shell takes the press, then waits up to timeout
        seconds for condition() to hold; returns whether it came to hold.

        Each press is judged by the shell's trace, not by the time it took: the shell ignores a press in
        its first twelve frames and within twelve frames of the last one it took, and a frame can last a
        command's pause or a page of pictures. A press the trace shows taken is never repeated (a second one
        would act again: select, then open); one it shows ignored is released and pressed again once the
        shell has presented the frames of that debounce. The button is held until the frame that acted on
        the press has been presented, so press and release never fall into one frame and the cursor is read
        where the press was; then the pointer moves to park, if given (the cursor cross is drawn where the
        pointer is and can cover what the condition reads). The condition is not looked at before the frame
        that acted on the press has been presented: a screen that happens to match before the shell acted
        proves nothing. With look_early it is looked at from the moment the press is taken, for conditions
        on what the press starts rather than on the screen (a program that may hand its work on and end)."""
        shell = self._traced_shell()
        if shell is None:
            raise AssertionError("right_click_until needs the bench's one traced Varnholt.exe")
        # The hooks are installed before the first frame: a press before it is seen by nobody.
        if not self.wait_until(lambda: shell.last_presented_frame() >= 0, timeout):
            return False
        for attempt in range(tries):
            self.move(*point)
            lines_before = len(shell.trace_lines())
            self.right_down()
            try:
                answer = self.wait_until(lambda: shell.press_answer(lines_before) or not shell.running, timeout,
                                         interval)
                answer = shell.press_answer(lines_before)
                held = []
                if answer is not None and answer.taken:
                    # A press that ends the shell (ESC) is answered by no frame.
                    def acted():
                        if look_early and condition():
                            held.append(True)
                            return True
                        return shell.last_presented_frame(answer.line) >= 0 or not shell.running
                    self.wait_until(acted, timeout, interval)
            finally:
                self.right_up()
            if park is not None:
                self.move(*park)
            self.log("press %d at %d,%d: %s" % (attempt + 1, point[0], point[1], answer or "no answer"))
            if answer is None:
                continue  # not seen at all: the shell is stuck or gone, and the caller's wait reports it
            if answer.taken:
                return bool(held) or bool(self.wait_until(condition, timeout, interval))
            first_free = answer.stamp + FIRST_FRAMES_WITHOUT_CLICKS + 1
            self.wait_until(lambda: shell.last_presented_frame() >= first_free, timeout, interval)
        return False

    def processes_of(self, *programs):
        """The processes of this bench's prefix running one of programs (names as the command line gives
        them, any case, e.g. "kelvo.exe"): {pid: their arguments after the program}. A process exists as
        soon as the start request that made it returns, long before its window."""
        found = {}
        wanted = tuple(p.lower() for p in programs)
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    argv = f.read().decode("utf-8", "replace").split("\0")
                at = [i for i, a in enumerate(argv) if a.lower().endswith(wanted)]
                if not at:
                    continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if ("WINEPREFIX=" + self.prefix).encode() in environ:
                found[int(pid)] = [a for a in argv[at[0] + 1:] if a]
        return found

    def wait_for_fresh_frames(self, frames=2, timeout=20):
        """Waits until the traced shell has presented frames more frames from now. A window that went away
        leaves its pixels on the screen until the shell draws over them (there is no compositor under
        Xvfb, and the shell may be in a command's pause); a frame begun after it went away covers them."""
        shell = self._traced_shell()
        if shell is None:
            raise AssertionError("wait_for_fresh_frames needs the bench's one traced Varnholt.exe")
        start = shell.last_presented_frame()
        return bool(self.wait_until(lambda: shell.last_presented_frame() >= start + frames, timeout))

    def _traced_shell(self):
        """The one running Varnholt.exe of this bench that writes a trace, or None."""
        shells = [p for p in self._processes if p.trace_path and p.running]
        return shells[0] if len(shells) == 1 else None

    def start_with_window(self, exe, args, cwd, title, timeout=30, attempts=3):
        """Starts a program and waits until its window titled title is shown; returns (WinProcess, Window).
        A start that falls into the emulator's fault loop is ended and made again, up to attempts times."""
        for attempt in range(attempts):
            proc = self.start(exe, args, cwd)
            try:
                return proc, self.wait_for_window(title, timeout, predicate=lambda w: w.shown)
            except EmulatorFault:
                if attempt == attempts - 1:
                    raise
                subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)
        raise AssertionError("unreachable")

    def visible_windows(self):
        """Every mapped top-level window that has a title, as Window objects: what a user would see,
        message boxes and dialogs included. (With no window manager the top-level windows are the root's
        children; Wine's nameless helper windows are left out.)"""
        env = {**os.environ, "DISPLAY": self.display_name}
        r = subprocess.run(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", ""], env=env,
                           capture_output=True, text=True, timeout=30, check=False)
        found = []
        for xid in (int(line) for line in r.stdout.split() if line.strip().isdigit()):
            name = subprocess.run(["xdotool", "getwindowname", str(xid)], env=env, capture_output=True,
                                  text=True, timeout=30, check=False).stdout.rstrip("\n")
            if not name:
                continue
            # A window that vanishes meanwhile cannot be described; it still counts as seen, by title.
            described = self._describe(xid, name)
            found.append(described if described is not None else Window(xid, name, 0, 0, 0, 0, True, False))
        return found


# Benches not yet closed. A KeyboardInterrupt (also from SIGTERM, below) skips unittest's tearDownClass, so
# the interpreter's exit closes whatever is still open.
_open_benches = set()


@atexit.register
def _close_open_benches():
    for bench in list(_open_benches):
        with contextlib.suppress(Exception):
            bench.close()


def _end_on_sigterm():
    # CTest ends a test that runs too long with SIGTERM: turn it into an exception so that `with Bench()`
    # blocks still end their programs and Xvfb.
    def handler(_signum, _frame):
        raise KeyboardInterrupt  # unittest reports SystemExit as an error and goes on; this it re-raises
    with contextlib.suppress(ValueError):
        if signal.getsignal(signal.SIGTERM) in (signal.SIG_DFL, None):
            signal.signal(signal.SIGTERM, handler)


_end_on_sigterm()
