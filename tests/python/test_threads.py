"""Threads: an object belongs to the thread that received it; calls and
pump() let go of the GIL while they wait."""

import threading
import time

import pytest

import quenlow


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


# The test server sleeps before it answers: a thread of the script can run
# meanwhile only while the call waits without the GIL.
def test_a_call_lets_other_threads_run_while_it_waits(server):
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.01)

    worker = threading.Thread(target=tick)
    started = time.monotonic()
    worker.start()
    quenlow.call(server, "Sleep", 600)
    ended = time.monotonic()
    stop.set()
    worker.join()
    assert ended - started >= 0.6
    assert sum(started + 0.15 < moment < ended - 0.15 for moment in ticks) >= 5
