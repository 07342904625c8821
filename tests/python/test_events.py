"""Events: a handler's On<Event> methods called while the script waits in a
call or in pump()."""

import sys

import pytest

import quenlow
from conftest import BIN, wait_until


class Recorder:
    def __init__(self):
        self.seen = []

    def OnDocumentOpen(self, document):
        self.seen.append(("DocumentOpen", document.Name))

    def OnNewDocument(self, document):
        self.seen.append(("NewDocument", document.Name))

    def OnNewWorkbook(self, workbook):
        self.seen.append(("NewWorkbook", workbook.Worksheets.Count))


def test_word_application_events_reach_the_handler_until_closed(word):
    recorder = Recorder()
    subscription = quenlow.WithEvents(word, recorder)
    assert subscription.interface == "Word.ApplicationEvents"
    word.Documents.Open(str(BIN / "3.doc"))
    assert wait_until(lambda: ("DocumentOpen", "3.doc") in recorder.seen)
    subscription.close()
    word.Documents.Open(str(BIN / "opit.doc"))
    assert quenlow.pump(0.5) == 0
    assert ("DocumentOpen", "opit.doc") not in recorder.seen


def test_excel_application_events(excel):
    recorder = Recorder()
    with quenlow.WithEvents(excel, recorder):
        excel.SheetsInNewWorkbook = 2
        excel.Workbooks.Add()
        assert wait_until(lambda: recorder.seen == [("NewWorkbook", 2)])


def test_a_failing_handler_does_not_fail_the_call(word, monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda failure: reported.append(failure.exc_value))

    class Failing:
        def OnDocumentOpen(self, document):
            raise RuntimeError("handler failed")

    subscription = quenlow.WithEvents(word, Failing())
    document = word.Documents.Open(str(BIN / "3.doc"))
    assert document.Name == "3.doc"
    assert wait_until(lambda: reported)
    assert str(reported[0]) == "handler failed"
    subscription.close()


def test_an_object_without_library_events(server):
    with pytest.raises(quenlow.AutomationError, match="The object has no events of the Word or Excel object libraries"):
        quenlow.WithEvents(server, Recorder())
