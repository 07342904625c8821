"""Threads: an object belongs to the thread that received it; calls and
pump() let go of the GIL while they wait."""

import os
import subprocess
import sys
import threading
import time

import pytest

import quenlow
from conftest import BIN, BUILD


def in_thread(work):
    outcome = {}

    def run():
        try:
            outcome["value"] = work()
        except BaseException as error:  # handed to the test's thread
            outcome["error"] = error

    thread = threading.Thread(target=run)
    thread.start()
    thread.join(30)
    return outcome


@pytest.mark.parametrize(
    "use",
    [lambda s: s.Name, lambda s: setattr(s, "Value", 1), lambda s: quenlow.call(s, "Echo", 1), lambda s: dir(s),
     lambda s: s[1], lambda s: len(s)],
    ids=["read", "assign", "call", "dir", "index", "len"],
)
def test_an_object_used_from_another_thread_fails_with_the_wrong_thread_status(server, use):
    outcome = in_thread(lambda: use(server))
    error = outcome.get("error")
    assert isinstance(error, quenlow.AutomationError), outcome
    assert str(error) == "The application called an interface that was marshalled for a different thread"
    assert error.hresult == quenlow.RPC_E_WRONG_THREAD
    assert server.Name == "Quenlow"  # still usable on its own thread


def test_an_object_of_another_thread_is_no_argument(server):
    def work():
        quenlow.CoInitialize()
        own = quenlow.DispatchEx("Quenlow.TestServer")
        return quenlow.call(own, "Echo", server)

    error = in_thread(work).get("error")
    assert isinstance(error, quenlow.AutomationError) and error.hresult == quenlow.RPC_E_WRONG_THREAD


def test_an_object_dropped_on_another_thread_is_released_by_its_own(server):
    held = [server.Child]
    assert server.LiveObjects == 2
    in_thread(lambda: held.pop())
    assert server.LiveObjects == 1


def test_another_thread_may_have_objects_of_its_own():
    def work():
        quenlow.CoInitialize()
        try:
            return quenlow.DispatchEx("Quenlow.TestServer").Name
        finally:
            quenlow.CoUninitialize()

    assert in_thread(work) == {"value": "Quenlow"}


def test_pump_lets_other_threads_run_while_it_waits():
    ran = []
    worker = threading.Thread(target=lambda: ran.append(time.monotonic()))
    worker.start()
    quenlow.pump(1.0)
    ended = time.monotonic()
    worker.join()
    assert ran and ran[0] < ended - 0.5


# Word reads the document from a pipe that a thread of the script fills: the
# thread can run only while the call waits without the GIL. Run in a process
# of its own, so that a call that kept the GIL ends in a timeout, not a hang.
STREAMED_OPEN = """
import os, pathlib, sys, threading
import quenlow
pipe_path = os.path.join(sys.argv[1], "streamed.doc")
os.mkfifo(pipe_path)
content = pathlib.Path(sys.argv[2]).read_bytes()
def feed():
    with open(pipe_path, "wb") as pipe:
        pipe.write(content)
threading.Thread(target=feed, daemon=True).start()
word = quenlow.DispatchEx("Word.Application")
print(word.Documents.Open(pipe_path).Range(0, 3).Text)
word.Quit(SaveChanges=0)
"""


def test_a_call_lets_other_threads_run_while_it_waits(tmp_path):
    output = tmp_path / "output"
    with open(output, "w") as sink:
        finished = subprocess.run([sys.executable, "-c", STREAMED_OPEN, str(tmp_path), str(BIN / "3.doc")],
                                  env=dict(os.environ, PYTHONPATH=str(BUILD / "python")), stdout=sink,
                                  stderr=subprocess.STDOUT, timeout=60)
    assert (finished.returncode, output.read_text()) == (0, "The\n")
