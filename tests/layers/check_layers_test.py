#!/usr/bin/env python3
"""The layer check on small trees: which includes it lets through, which it
reports, and how it names them."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
sys.dont_write_bytecode = True
import check_layers  # noqa: E402


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


class Edges(unittest.TestCase):
    # (including file, included file, allowed)
    CASES = [
        ("app/main.cpp", "scenarios/word/launch_word.h", True),
        ("app/wdof.h", "platform/com/variant.h", True),
        ("scenarios/excel/grid.cpp", "word/program_folder.h", True),
        ("scenarios/excel/grid.cpp", "excel/application.h", True),
        ("scenarios/word/a.cpp", "scenarios/excel/b.h", True),
        ("word/application.h", "oleserver/word_application.h", True),
        ("word/application.h", "excel/application.h", False),
        ("excel/application.h", "word/application.h", False),
        ("excel/range.h", "scenarios/word/a.h", False),
        ("oleserver/ole_server.cpp", "automation/error.h", True),
        ("oleserver/ole_server.cpp", "word/range.h", False),
        ("automation/error.cpp", "platform/vcl/application.h", True),
        ("automation/error.cpp", "oleserver/ole_server.h", False),
        ("platform/vcl/form.cpp", "automation/error.h", False),
        ("platform/vcl/form.cpp", "platform/typelib/word_library.h", True),
        ("platform/typelib/word_library.h", "platform/vcl/form.h", False),
        ("platform/com/variant.cpp", "platform/typelib/word_library.h", False),
        ("platform/com/variant.cpp", "platform/com/text.h", True),
        ("servers/word/document.cpp", "servers/shared/shell.h", True),
        ("servers/word/document.cpp", "platform/typelib/word_library.h", True),
        ("servers/word/document.cpp", "servers/excel/workbook.h", False),
        ("servers/excel/workbook.cpp", "servers/word/document.h", False),
        ("servers/excel/workbook.cpp", "automation/error.h", False),
        ("servers/shared/shell.cpp", "servers/word/document.h", False),
        ("tools/main.cpp", "automation/call_by_name.h", True),
        ("tools/main.cpp", "platform/vcl/form.h", False),
        ("tools/main.cpp", "oleserver/ole_server.h", False),
        ("python/module.cpp", "automation/value_text.h", True),
        ("python/module.cpp", "word/range.h", False),
        ("tests/app/main_window_test.cpp", "app/wdof.h", True),
        ("bench/frame_bench.cpp", "servers/excel/workbook.h", True),
    ]

    def test_each_edge(self):
        for including, included, allowed in self.CASES:
            with self.subTest(including=including, included=included), tempfile.TemporaryDirectory() as root:
                write_tree(root, {including: f'#include "{included}"\n', included: ""})
                found = check_layers.violations(root)
                self.assertEqual(found == [], allowed, found)


class Report(unittest.TestCase):
    def test_names_file_line_and_edge_and_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {
                "platform/com/variant.cpp": '#include "platform/com/variant.h"\n\n  #  include "automation/error.h"\n',
                "platform/com/variant.h": "",
                "automation/error.h": "",
            })
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn('platform/com/variant.cpp:3: includes "automation/error.h": platform/com -> automation',
                          run.stdout)

    def test_an_include_beside_the_file_belongs_to_its_layer(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"platform/vcl/form.cpp": '#include "form.h"\n#include <QWidget>\n',
                              "platform/vcl/form.h": ""})
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
