"""Calls by member name: what an attribute becomes, named and omitted
arguments, arguments by reference, and the member-id cache."""

import json

import pytest

import quenlow
from conftest import BIN


def traced_calls(runtime, call=None):
    records = [json.loads(line) for line in runtime.trace.read_text().splitlines()]
    return [r for r in records if r["side"] == "client" and (call is None or r["call"] == call)]


@pytest.fixture
def traced(runtime, monkeypatch):
    monkeypatch.setenv("QUENLOW_COM_TRACE", str(runtime.trace))
    return runtime


def test_what_an_attribute_becomes_and_how_it_is_called(traced, word):
    document = word.Documents.Open(str(BIN / "3.doc"))
    assert isinstance(word.Documents, quenlow.AutomationObject)  # a property: read at once
    assert isinstance(document.Range, quenlow.BoundMember)  # a method of the library: called
    assert document.Range(0, 3).Text == "The"
    word.Visible = False
    invokes = [(r["name"], r["kind"]) for r in traced_calls(traced, "invoke")]
    assert ("Documents", "method|get") in invokes
    assert ("Range", "method") in invokes
    assert ("Text", "method|get") in invokes
    assert ("Visible", "put") in invokes


def test_a_property_that_needs_arguments_is_read_and_assigned_with_them(traced, excel):
    excel.Workbooks.Add()
    sheet = excel.ActiveSheet
    sheet.Range["B2"] = "set"
    assert sheet.Range("B2").Value2 == "set"
    assert sheet.Range("A1", "B2").Count == 4
    # The cells property reads without arguments, then its default member picks a cell.
    sheet.Cells[3, 1] = 7
    assert sheet.Cells(3, 1).Value2 == 7.0
    kinds = [r["kind"] for r in traced_calls(traced, "invoke") if r["name"] == "Range"]
    assert "get" in kinds and "put" in kinds


def test_named_arguments_follow_positional_ones(traced, word):
    path = str(BIN / "3.doc")
    document = word.Documents.Open(path, ReadOnly=True, AddToRecentFiles=False)
    assert document.FullName == path
    lookup = next(r for r in traced_calls(traced, "lookup") if r["name"] == "Open")
    # One lookup for the member and its named arguments (the trace lists them
    # in the caller's order).
    assert lookup["named"] == ["ReadOnly", "AddToRecentFiles"]


def test_an_omitted_argument_is_the_marker_and_not_the_empty_value(traced, word):
    document = word.Documents.Open(str(BIN / "3.doc"))
    whole = document.Range(quenlow.Missing, quenlow.Missing).Text
    assert len(whole) > 3 and whole.startswith("The")
    sent = next(r for r in traced_calls(traced, "invoke") if r["name"] == "Range")["args"]
    assert [a["kind"] for a in sent] == ["Error", "Error"]
    assert [a["value"] for a in sent] == ["80020004", "80020004"]


def test_a_by_reference_argument_holds_the_new_value_after_the_call(server):
    target = quenlow.ByRef("old")
    quenlow.call(server, "Replace", target, With=(1, 2))
    assert target.value == (1, 2)
    with pytest.raises(quenlow.AutomationError, match="needs Target by reference"):
        quenlow.call(server, "Replace", "old", "new")


def test_more_than_64_arguments_are_refused(server):
    with pytest.raises(quenlow.AutomationError, match="Dispatch methods do not support more than 64 parameters"):
        quenlow.call(server, "Echo", *range(65))


@pytest.mark.parametrize("cache_ids, lookups", [(True, 1), (False, 3)], ids=["cached", "uncached"])
def test_member_ids_are_looked_up_once_per_object_and_name_unless_asked_not_to(traced, cache_ids, lookups):
    server = quenlow.DispatchEx("Quenlow.TestServer", cache_ids=cache_ids)
    assert [server.Name for _ in range(3)] == ["Quenlow"] * 3
    child = server.Child
    # Objects the server hands out keep the setting, each with its own ids.
    assert [child.Name for _ in range(3)] == ["Quenlow"] * 3
    names = [r["name"] for r in traced_calls(traced, "lookup")]
    assert names.count("Name") == 2 * lookups
    assert len([r for r in traced_calls(traced, "invoke") if r["name"] == "Name"]) == 6


def test_an_unknown_name_is_asked_again(server):
    for _ in range(2):
        with pytest.raises(quenlow.AutomationError, match="Method 'Nope' not supported by automation object"):
            server.Nope
