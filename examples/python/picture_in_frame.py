"""Pictures 2 (Frames): adds a frame over the second character of
"opit.doc", pastes "AtExpl.jpg" into it, then places and sizes it."""

from quenlow_samples import jpeg_size, open_sample_document, put_picture_on_clipboard, sample_folder, word

picture = sample_folder() / "AtExpl.jpg"
width, height = jpeg_size(picture)
put_picture_on_clipboard(picture)
application = word()
document = open_sample_document(application, "opit.doc")
document.Frames.Add(document.Range(1, 2))
document.Frames.Item(1).Height = height
document.Frames.Item(1).Width = width
document.Frames.Item(1).Select()
application.Selection.Paste()
frame = document.Frames.Item(1)
frame.VerticalPosition = 30.0
frame.HorizontalPosition = 50.0
frame.HorizontalDistanceFromText = 10.0
frame.VerticalDistanceFromText = 10.0
frame.Height = height * 4
frame.Width = width * 2
print(f"Frame of {frame.Width} x {frame.Height} points at ({frame.HorizontalPosition}, {frame.VerticalPosition})")
