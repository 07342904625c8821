"""What the example scripts share: the quenlow module, the folder of the
sample files, opening a sample document in Word, and the picture."""

import os
import pathlib
import struct
import subprocess
import sys

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
BUILT_MODULE = REPOSITORY / "build" / "release" / "python"

try:
    import quenlow
except ImportError:
    # Run from a checkout without PYTHONPATH: the module of the release build.
    sys.path.insert(0, str(BUILT_MODULE))
    try:
        import quenlow
    except ImportError as error:
        sys.exit(f"cannot import quenlow ({error}): build it (bash scripts/run.sh) and run the example "
                 f"with /usr/bin/python3, the Python it is built for")


def sample_folder():
    """The folder named on the command line, else the release build's bin/."""
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else REPOSITORY / "build" / "release" / "bin"
    return folder.resolve()


def word():
    """The running Word, else a new one, shown."""
    application = quenlow.Dispatch("Word.Application")
    application.Visible = True
    return application


def open_sample_document(application, name):
    """Opens the sample document `name` in Word and gives Word's active document."""
    application.Documents.Open(str(sample_folder() / name), ConfirmConversions=False, ReadOnly=False,
                               AddToRecentFiles=False, Format=0)
    return application.ActiveDocument


def last_occurrence(document, word_to_find):
    """(start, end) of the last place the document's text holds the word, found
    by asking Word for the text of each window of its length; (None, None)
    when there is none. The window never covers the text's last character."""
    whole = document.Range(quenlow.Missing, quenlow.Missing).Text
    found = (None, None)
    width = len(word_to_find)
    for start in range(len(whole) - width):
        if document.Range(start, start + width).Text == word_to_find:
            found = (start, start + width)
    return found


def put_picture_on_clipboard(picture):
    """Offers the JPEG picture on the desktop's clipboard (through xclip, which
    keeps serving it in the background)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/jpeg", "-i", str(picture)], check=True,
                   stdout=subprocess.DEVNULL)


def jpeg_size(picture):
    """(width, height) in pixels, from the JPEG's frame header."""
    data = pathlib.Path(picture).read_bytes()
    at = 2
    while at < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    raise ValueError(f"{picture} has no JPEG frame header")


__all__ = ["quenlow", "sample_folder", "word", "open_sample_document", "last_occurrence",
           "put_picture_on_clipboard", "jpeg_size", "os"]
