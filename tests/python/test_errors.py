"""Failures: the message the call convention gives, the status and what the
server said; a server that is gone."""

import os
import signal

import pytest

import quenlow


def signed(code):
    return code - (1 << 32) if code >= 1 << 31 else code


@pytest.mark.parametrize(
    "status, description, message",
    [
        (0x80004005, "The thing broke. \r\n", "The thing broke"),
        (0x80020005, "", "Type mismatch"),
        (0x80041234, "", "OLE error 80041234"),
    ],
    ids=["description trimmed", "system message", "no message for the status"],
)
def test_a_server_failure(server, status, description, message):
    with pytest.raises(quenlow.AutomationError) as raised:
        quenlow.call(server, "Fail", Status=signed(status), Description=description)
    error = raised.value
    assert str(error) == message
    assert error.hresult == status
    assert error.description.endswith(description)
    assert error.source == "TestServer"


@pytest.mark.parametrize(
    "attempt, message, status",
    [
        (lambda: quenlow.Dispatch("No.Such.Class"), "Invalid class string", quenlow.CO_E_CLASSSTRING),
        (lambda: quenlow.GetActiveObject("Quenlow.TestServer"), "Operation unavailable", quenlow.MK_E_UNAVAILABLE),
    ],
    ids=["unknown class", "none running"],
)
def test_failures_before_any_object(attempt, message, status):
    with pytest.raises(quenlow.AutomationError) as raised:
        attempt()
    assert (str(raised.value), raised.value.hresult) == (message, status)
    assert raised.value.source is None and raised.value.description is None


def test_an_unknown_member(server):
    with pytest.raises(quenlow.AutomationError) as raised:
        server.Nope = 1
    assert str(raised.value) == "Method 'Nope' not supported by automation object"
    assert raised.value.hresult == quenlow.DISP_E_UNKNOWNNAME


def test_a_server_killed_between_calls_fails_every_later_call(server):
    child = server.Child
    os.kill(server.Pid, signal.SIGKILL)
    for call in [lambda: server.Name, lambda: child.Name, lambda: setattr(server, "Value", 1)]:
        with pytest.raises(quenlow.AutomationError) as raised:
            call()
        assert str(raised.value) == "The RPC server is unavailable"
        assert raised.value.hresult == quenlow.RPC_S_SERVER_UNAVAILABLE


def test_a_server_that_dies_during_a_call(server):
    with pytest.raises(quenlow.AutomationError, match="The RPC server is unavailable"):
        quenlow.call(server, "Crash")
    with pytest.raises(quenlow.AutomationError, match="The RPC server is unavailable"):
        server.Name
