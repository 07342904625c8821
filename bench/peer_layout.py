#!/usr/bin/python3
"""Opening and counting the pages of the 1,000-page RTF, in the stand-in Word
(quenlow-bench's WordLayout1000Pages) and in LibreOffice beside it: the same
file loaded into a warm headless LibreOffice through its Python bridge, and
its page count read from the view, which lays the whole document out. Each
run times both in turn, and the ratio is taken inside the run; min, median
and max of several runs are printed, in milliseconds. LibreOffice's load
alone is printed beside: it returns before the layout is done.

Needs LibreOffice and its Python bridge (Debian: libreoffice-writer-nogui,
python3-uno) and, like the benchmark itself, a display (xvfb-run):

    xvfb-run -a /usr/bin/python3 bench/peer_layout.py [build folder] [--runs N]
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

ROOT = pathlib.Path(__file__).resolve().parents[1]
SENTENCE = "The quick brown fox jumps over the lazy dog, and a Picture of it hangs on the wall. "


def paragraph_text(length=600):
    """The benchmark's prose: sentences, cut to `length`, without its breaks."""
    text = ""
    while len(text) < length:
        text += SENTENCE
        if len(text) % 600 < len(SENTENCE):
            text += "\r"
    return text[:length].replace("\r", "")


def write_long_document(path, paragraphs=7000):
    """The file WordLayout1000Pages opens: every tenth paragraph bold."""
    text = paragraph_text()
    with open(path, "w", encoding="ascii", newline="") as out:
        out.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n")
        for i in range(paragraphs):
            out.write(("{\\b " if i % 10 == 0 else "{") + text + "}\\par\n")
        out.write("}")


def own_layout_ms(build):
    """One timing of WordLayout1000Pages, in milliseconds, and its page count."""
    result = subprocess.run(
        [str(build / "bin" / "quenlow-bench"), "--benchmark_filter=^WordLayout1000Pages",
         "--benchmark_format=json", "--benchmark_min_time=0.01"],
        check=True, capture_output=True, text=True)
    bench = json.loads(result.stdout)["benchmarks"][0]
    if bench.get("error_occurred"):
        sys.exit("WordLayout1000Pages failed: " + bench.get("error_message", ""))
    return bench["real_time"], int(bench["pages"])


def property_value(name, value):
    prop = PropertyValue()
    prop.Name = name
    prop.Value = value
    return prop


class Peer:
    """A headless LibreOffice of its own profile, reached through a named pipe."""

    def __init__(self, folder):
        pipe = "quenlow-peer-%d" % os.getpid()
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo",
             "-env:UserInstallation=" + (folder / "profile").as_uri(),
             "--accept=pipe,name=%s;urp;" % pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 60
        while True:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.process.kill()
                    raise
                time.sleep(0.1)
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)

    def layout_ms(self, path):
        """Loading `path`, and loading it and counting its pages, in
        milliseconds; and the count."""
        start = time.perf_counter()
        document = self.desktop.loadComponentFromURL(
            path.as_uri(), "_blank", 0, (property_value("Hidden", True),))
        loaded = time.perf_counter()
        pages = document.getCurrentController().getPropertyValue("PageCount")
        counted = time.perf_counter()
        document.close(True)
        return (loaded - start) * 1000, (counted - start) * 1000, pages

    def end(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()


def summary(values, decimals=0):
    """Min / median / max."""
    return " / ".join("%.*f" % (decimals, x) for x in (min(values), statistics.median(values), max(values)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(ROOT / "build" / "release"))
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build).resolve()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="quenlow-peer-layout."))
    try:
        document = folder / "thousand-pages.rtf"
        write_long_document(document)
        peer = Peer(folder)
        try:
            peer.layout_ms(document)  # the first load also warms the peer up
            own, loads, theirs, ratios = [], [], [], []
            for run in range(arguments.runs):
                mine, my_pages = own_layout_ms(build)
                load, other, their_pages = peer.layout_ms(document)
                own.append(mine)
                loads.append(load)
                theirs.append(other)
                ratios.append(mine / other)
                print("run %d: Word %.0f ms (%d pages), LibreOffice %.0f ms (%d pages; "
                      "loaded in %.0f ms), ratio %.3f"
                      % (run + 1, mine, my_pages, other, their_pages, load, ratios[-1]), flush=True)
        finally:
            peer.end()
        print("Word:                  %s ms" % summary(own))
        print("LibreOffice:           %s ms" % summary(theirs))
        print("LibreOffice load only: %s ms" % summary(loads))
        print("ratio:                 %s" % summary(ratios, 3))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
