"""Videos in the grid, in the real Varnholt.exe under Wine: a folder holding an H.264 MP4, an MPEG-4 AVI (both
made with Debian's ffmpeg, of known colours), an MP4 cut after its first kilobytes and a WMV. The grid shows a
frame of each clip: the MP4's from a tenth of its length in (its first 0.2 s are green, then it is red over
blue, so a first frame would show green), the AVI's orange over purple. The cut MP4 and the WMV get the empty
framed cell of a picture that cannot be read: Media Foundation cannot read the one, and Wine's cannot read
WMV at all (Windows can). A right-click on the MP4 opens its frame in the large preview at its full size, 320 x
240 pixels drawn at zoom step 1, and the shell exits with 0.

Layout as in test_picture_formats.py: the half-size layout on a 1920x1080 desktop, cells of 140 found by what
they show, not by their place.
"""
import os
import subprocess
import unittest

from halfsize_shell import BLACK, PARK, PREVIEW_CENTRE, WHITE, HalfSizeShellTest, cell_corner, screen_of

RED, BLUE, GREEN = (230, 20, 20), (20, 20, 230), (20, 180, 60)
ORANGE, PURPLE = (240, 140, 20), (160, 40, 200)
WIDTH, HEIGHT = 320, 240


def hex_colour(colour):
    return "0x%02X%02X%02X" % colour


def halves(top, bottom, seconds, first=None):
    """An ffmpeg source of WIDTH x HEIGHT at 25 frames a second: top over bottom, after first for 0.2 s."""
    source = "color=c=%s:s=%dx%d:r=25:d=%d" % (hex_colour(first or top), WIDTH, HEIGHT, seconds)
    when = ":enable='gte(t,0.2)'" if first else ""
    return ("%s,drawbox=y=0:w=iw:h=ih/2:color=%s:t=fill%s,drawbox=y=ih/2:w=iw:h=ih/2:color=%s:t=fill%s"
            % (source, hex_colour(top), when, hex_colour(bottom), when))


def make_fixture(folder):
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ffmpeg = ["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i"]
    mp4 = os.path.join(folder, "clip.mp4")
    # A key frame every second: the reader seeks to the one before 0.4 s and decodes on to it.
    subprocess.run(ffmpeg + [halves(RED, BLUE, 4, first=GREEN), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                             "-g", "25", mp4], **quiet)
    subprocess.run(ffmpeg + [halves(ORANGE, PURPLE, 2), "-c:v", "mpeg4", "-q:v", "2",
                             os.path.join(folder, "clip.avi")], **quiet)
    subprocess.run(ffmpeg + [halves(ORANGE, PURPLE, 2), "-c:v", "wmv2", os.path.join(folder, "clip.wmv")], **quiet)
    # The cut MP4 keeps its file-type box (the kind's signature), so it reaches Media Foundation, which
    # cannot read it.
    with open(mp4, "rb") as f:
        head = f.read(2048)
    with open(os.path.join(folder, "broken.mp4"), "wb") as f:
        f.write(head)


# In a 140 cell a 320 x 240 frame is 140 x 105 from the cell's lower-left corner.
CELL_PROBES = {
    "mp4": [(70, 85, RED), (70, 20, BLUE), (70, 112, BLACK)],
    "avi": [(70, 85, ORANGE), (70, 20, PURPLE), (70, 112, BLACK)],
}
EMPTY_PROBES = [(30, 30, BLACK), (70, 70, BLACK), (110, 100, BLACK)]
# At zoom step 1 every pixel of the frame is drawn, as two by two frame pixels in the half-size layout: the
# frame covers 640 x 480 frame pixels around the preview's centre. Its colours just inside each edge, black
# just outside.
PREVIEW_PROBES = [(-310, 230, RED), (310, 230, RED), (-310, -230, BLUE), (310, -230, BLUE),
                  (-330, 60, BLACK), (330, -60, BLACK), (0, 250, BLACK), (0, -250, BLACK)]


class VideoThumbnails(HalfSizeShellTest):
    tag = "video"

    def make_fixture(self, folder):
        make_fixture(folder)

    def cells(self):
        """{clip: cell} once the page is complete and cells 2 to 5 show the two frames and two empty cells."""
        if not self.proc.trace_count("grid page complete"):
            return None
        shot = self.bench.screen()
        if any(self.frame_pixel(*cell_corner(k), shot=shot) != WHITE for k in range(6)):
            return None
        found, empty = {}, []
        for k in (2, 3, 4, 5):
            x, y = cell_corner(k)
            for name, probes in CELL_PROBES.items():
                if self.shows(probes, x + 1, y + 1, shot) or self.shows(probes, x, y, shot):
                    found[name] = k
            if k not in found.values() and self.shows(EMPTY_PROBES, x, y, shot):
                empty.append(k)
        return found if len(found) == 2 and len(empty) == 2 else None

    def test_each_clip_shows_a_frame_and_the_mp4_opens_at_its_size(self):
        self.assertTrue(self.proc.wait_past_first_frames(self.bench))
        cells = self.bench.hold_key_until("t", self.cells, 30, interval=0.2)
        self.expect(cells, "the grid does not show the MP4's and the AVI's frames and two empty cells", "grid")
        x, y = cell_corner(cells["mp4"])
        self.expect(self.right_click_until(screen_of(x + 20, y + 20),
                                           lambda: self.frame_pixel(*cell_corner(0)) == BLACK),
                    "no large preview of the MP4", "preview")
        self.bench.move(960, 540)
        shows_frame = lambda: self.shows(PREVIEW_PROBES, PREVIEW_CENTRE[0], PREVIEW_CENTRE[1], self.bench.screen())
        self.expect(self.bench.hold_key_until("1", shows_frame, 10, interval=0.2),
                    "the large preview at step 1 does not show the MP4's 320 x 240 frame", "preview")
        self.bench.tap("Escape", hold=0.05)
        self.assertEqual(self.proc.exit_code(20), 0)


if __name__ == "__main__":
    unittest.main()
