#!/usr/bin/env python3
"""The layer check flags includes that go up or sideways, and only those."""
import importlib.util
import pathlib
import tempfile
import unittest

source = importlib.util.spec_from_file_location(
    "check_layers", pathlib.Path(__file__).resolve().parent.parent / "tools" / "check_layers.py")
check_layers = importlib.util.module_from_spec(source)
source.loader.exec_module(check_layers)


class CheckLayers(unittest.TestCase):
    def offences(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = pathlib.Path(root, name)
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            return list(check_layers.offences(pathlib.Path(root)))

    def test_downward_includes_pass(self):
        self.assertEqual(self.offences({
            "gif/A.h": '#include "surface/Bitmap.h"\n#include "gif/B.h"\n#include <vector>\n',
            "render/R.cpp": '#include "gif/A.h"\n',
            "app/M.cpp": '#include "preview/P.h"\n#include "render/R.h"\n',
        }), [])

    def test_upward_and_sibling_includes_fail(self):
        found = self.offences({
            "gif/A.h": '#include "surface/Bitmap.h"\n  #  include "preview/GIFPainter.h"\n',
            "preview/P.cpp": '#include "render/Stamp.h"\n',
            "surface/S.cpp": '#include <gif/GIFImage.h>\n',
        })
        self.assertEqual(len(found), 3, found)
        self.assertTrue(any(f.startswith("gif/A.h:2: gif includes preview") for f in found), found)
        self.assertTrue(any(f.startswith("preview/P.cpp:1: preview includes render") for f in found), found)
        self.assertTrue(any(f.startswith("surface/S.cpp:1: surface includes gif") for f in found), found)

    def test_wrong_way_includes_into_the_sign_libraries_fail(self):
        found = self.offences({
            "sign/S.cpp": '#include "app/MainForm.h"\n#include "render/Renderer.h"\n',
            "render/R.cpp": '#include "sign/SignBuild.h"\n',
            "cli/C.cpp": '#include "app/widgets/ListBox.h"\n#include "sign/SignBuild.h"\n',
            "app/widgets/W.cpp": '#include "app/MainForm.h"\n#include "app/widgets/X.h"\n',
            "app/MainForm.cpp": '#include "cli/CommandLine.h"\n#include "app/widgets/W.h"\n',
            "app/main.cpp": '#include "cli/CommandLine.h"\n#include "app/MainForm.h"\n',
        })
        self.assertEqual(sorted(found), sorted([
            "sign/S.cpp:1: sign includes app (sign may use gif, render, surface, uithread)",
            "render/R.cpp:1: render includes sign (render may use gif, surface)",
            "cli/C.cpp:1: cli includes widgets (cli may use gif, render, sign, surface, uithread)",
            "app/widgets/W.cpp:1: widgets includes app "
            "(widgets may use gif, preview, render, sign, surface, uithread)",
            "app/MainForm.cpp:1: app includes cli "
            "(app may use gif, preview, render, sign, surface, uithread, widgets)",
        ]))

    def test_project_tree_is_clean(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertEqual(list(check_layers.offences(root)), [])


if __name__ == "__main__":
    unittest.main()
