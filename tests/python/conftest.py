"""What the Python tests share: a private runtime folder and class registry
for each test, the servers registered there, and the end of every server
the test started."""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("QUENLOW_BUILD", ROOT / "build" / "release"))
BIN = BUILD / "bin"
TEST_SERVER = BUILD / "tests" / "quenlow-test-server"
SERVERS = [BIN / "quenlow-word", BIN / "quenlow-excel", TEST_SERVER]

sys.path.insert(0, str(BUILD / "python"))
import quenlow  # noqa: E402


def processes_of(runtime):
    """The processes whose environment names `runtime` as their runtime folder."""
    marker = b"XDG_RUNTIME_DIR=" + os.fsencode(runtime) + b"\0"
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if marker in (entry / "environ").read_bytes() + b"\0":
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def wait_until(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        quenlow.pump(0.05)
    return True


class Runtime:
    """A test's own runtime folder and registry, set in this process's
    environment (which the runtime reads at each use)."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.registry = self.folder / "registry"
        self.runtime = self.folder / "runtime"
        self.registry.mkdir()
        self.runtime.mkdir(mode=0o700)
        self.trace = self.folder / "trace.jsonl"

    def environment(self):
        return {"XDG_RUNTIME_DIR": str(self.runtime), "QUENLOW_COM_REGISTRY": str(self.registry)}

    def register_servers(self):
        environment = dict(os.environ, **self.environment())
        for server in SERVERS:
            subprocess.run([str(server), "--regserver"], env=environment, check=True, capture_output=True)

    def end_servers(self):
        for pid in processes_of(self.runtime):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


@pytest.fixture(autouse=True)
def runtime(monkeypatch):
    folder = tempfile.mkdtemp(prefix="quenlow-python-test.")
    private = Runtime(folder)
    private.register_servers()
    for name, value in private.environment().items():
        monkeypatch.setenv(name, value)
    monkeypatch.delenv("QUENLOW_COM_TRACE", raising=False)
    yield private
    private.end_servers()
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def server():
    """A new test server object (the tests' own automation server)."""
    return quenlow.DispatchEx("Quenlow.TestServer")


@pytest.fixture
def samples(tmp_path):
    """A writable copy of the sample documents, the workbook and the picture."""
    for name in ["3.doc", "opit.doc", "tables.doc", "xl.xls", "AtExpl.jpg"]:
        shutil.copy(BIN / name, tmp_path / name)
    return tmp_path


@pytest.fixture
def word(runtime):
    application = quenlow.DispatchEx("Word.Application")
    yield application
    try:
        application.Quit(SaveChanges=0)
    except quenlow.AutomationError:
        pass


@pytest.fixture
def excel(runtime):
    application = quenlow.DispatchEx("Excel.Application")
    yield application
    try:
        application.Quit()
    except quenlow.AutomationError:
        pass
