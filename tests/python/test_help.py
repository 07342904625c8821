"""help() and dir(): the members of an object's interface, with parameter names."""

import pydoc

import quenlow
from conftest import BIN


def test_dir_and_help_list_the_interface(word):
    document = word.Documents.Open(str(BIN / "3.doc"))
    assert {"Range", "SaveAs", "Tables", "Name"} <= set(dir(document))
    text = pydoc.render_doc(document, renderer=pydoc.plaintext)
    assert "Word._Document" in text
    assert "Range(Start, End)" in text and "method" in text
    assert "Saved" in text and "read-only property" in text
    assert repr(document) == "<quenlow.AutomationObject Word._Document>"
    assert document.Range.__doc__ == "Range(Start, End): method"


def test_an_object_outside_the_libraries_says_so(server):
    assert "answers no interface of the Word and Excel object libraries" in server.__doc__
    assert "Name" not in dir(server)
