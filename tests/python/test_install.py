"""The installed module: found under lib/quenlow/python, it finds the
installed tree's registry and starts the installed servers."""

import os
import shutil
import subprocess
import sys

from conftest import BUILD

SCRIPT = """
import ctypes, quenlow
libc = ctypes.CDLL(None)
libc.getenv.restype = ctypes.c_char_p
print(libc.getenv(b"QUENLOW_COM_REGISTRY").decode())
word = quenlow.DispatchEx("Word.Application")
print(word.Name)
word.Quit()
"""


def test_the_installed_module_uses_the_installed_registry(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run([shutil.which("cmake"), "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   capture_output=True)
    module_folder = prefix / "lib" / "quenlow" / "python"
    assert list(module_folder.glob("quenlow*.so"))
    environment = {name: value for name, value in os.environ.items() if name != "QUENLOW_COM_REGISTRY"}
    environment["PYTHONPATH"] = str(module_folder)
    output = tmp_path / "output"
    with open(output, "w") as sink:
        subprocess.run([sys.executable, "-c", SCRIPT], env=environment, stdout=sink, stderr=subprocess.STDOUT,
                       check=False, timeout=60)
    assert output.read_text().split("\n")[:2] == [str(prefix / "lib" / "quenlow" / "registry"), "Microsoft Word"], \
        output.read_text()
