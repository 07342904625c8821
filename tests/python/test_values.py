"""Values both ways, through the test server's Echo (which hands back what
it was given) and its arrays."""

import datetime
import decimal
import json

import pytest

import quenlow

ROUND_TRIPS = [
    ("empty", None, None),
    ("true", True, True),
    ("false", False, False),
    ("zero", 0, 0),
    ("largest 32-bit", 2**31 - 1, 2**31 - 1),
    ("smallest 32-bit", -(2**31), -(2**31)),
    ("beyond 32 bits goes as a double", 2**31, float(2**31)),
    ("below 32 bits goes as a double", -(2**31) - 1, float(-(2**31) - 1)),
    ("float", 1.5, 1.5),
    ("empty text", "", ""),
    ("text beyond Latin and the BMP", "Текст ✓ 𝄞", "Текст ✓ 𝄞"),
    ("date with time", datetime.datetime(2024, 2, 29, 13, 45, 30, 250000), datetime.datetime(2024, 2, 29, 13, 45, 30, 250000)),
    ("day 0", datetime.datetime(1899, 12, 30), datetime.datetime(1899, 12, 30)),
    ("before day 0, with a time", datetime.datetime(1899, 12, 29, 6, 0), datetime.datetime(1899, 12, 29, 6, 0)),
    ("date alone is midnight", datetime.date(2000, 1, 1), datetime.datetime(2000, 1, 1)),
    ("currency", decimal.Decimal("12.3456"), decimal.Decimal("12.3456")),
    ("currency rounds to 4 places, half to even", decimal.Decimal("0.00005"), decimal.Decimal("0.0000")),
    ("negative currency", decimal.Decimal("-922337203685477.5808"), decimal.Decimal("-922337203685477.5808")),
    ("rows", ((1, "a"), (2.5, None)), ((1, "a"), (2.5, None))),
    ("list of lists is rows too", [[1, 2, 3]], ((1, 2, 3),)),
    ("one dimension", (1, "b", True), (1, "b", True)),
    ("error value", quenlow.ErrorValue(0x800A07FA), quenlow.ErrorValue(0x800A07FA)),
    ("omitted-argument marker", quenlow.Missing, quenlow.Missing),
]


@pytest.mark.parametrize("sent, expected", [case[1:] for case in ROUND_TRIPS], ids=[case[0] for case in ROUND_TRIPS])
def test_a_value_comes_back_as_it_went(server, sent, expected):
    received = quenlow.call(server, "Echo", sent)
    assert received == expected
    assert type(received) is type(expected)


def traced_calls(runtime, member, call="invoke"):
    records = [json.loads(line) for line in runtime.trace.read_text().splitlines()]
    return [r for r in records if r["side"] == "client" and r["call"] == call and r["name"] == member]


def test_kinds_on_the_wire(runtime, monkeypatch):
    monkeypatch.setenv("QUENLOW_COM_TRACE", str(runtime.trace))
    traced = quenlow.DispatchEx("Quenlow.TestServer")
    sent = [7, 2**31, True, "x", decimal.Decimal(1), datetime.datetime(2001, 1, 1), None, quenlow.Missing]
    for value in sent:
        quenlow.call(traced, "Echo", value)
    kinds = [record["args"][0]["kind"] for record in traced_calls(runtime, "Echo")]
    assert kinds == ["Integer", "Double", "Boolean", "String", "Currency", "Date", "Empty", "Error"]


def test_an_object_comes_back_as_the_same_object(server):
    child = server.Child
    assert quenlow.call(server, "Echo", child) == child
    assert quenlow.call(server, "Same", child, quenlow.call(server, "Echo", child)) is True


def test_an_object_is_put_by_reference(server, runtime, monkeypatch):
    monkeypatch.setenv("QUENLOW_COM_TRACE", str(runtime.trace))
    traced = quenlow.DispatchEx("Quenlow.TestServer")
    child = traced.Child
    traced.Value = child
    traced.Value = 5
    assert [record["kind"] for record in traced_calls(runtime, "Value")] == ["putref", "put"]


@pytest.mark.parametrize("member", ["Matrix", "Numbers"])
def test_an_array_is_a_tuple_of_rows_indexed_row_then_column(server, member):
    rows, columns = 3, 4
    matrix = quenlow.call(server, member, rows, columns)
    assert len(matrix) == rows and all(len(row) == columns for row in matrix)
    # The server counts with the row varying fastest.
    assert all(matrix[r][c] == r + c * rows + 0.5 for r in range(rows) for c in range(columns))


@pytest.mark.parametrize(
    "value, error",
    [
        (object(), TypeError),
        ({"a": 1}, TypeError),
        (((1, 2), (3,)), ValueError),
        (decimal.Decimal("1e20"), ValueError),
        (decimal.Decimal("NaN"), ValueError),
        (10**400, OverflowError),
    ],
    ids=["object", "dict", "ragged rows", "currency too large", "currency not a number", "int beyond a double"],
)
def test_a_value_without_an_automation_form_is_refused_before_any_call(server, value, error):
    with pytest.raises(error):
        quenlow.call(server, "Echo", value)
