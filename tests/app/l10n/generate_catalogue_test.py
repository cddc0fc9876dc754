"""The catalogue generator refuses broken data.

Each fixture under data/l10n/generator holds the one file that breaks the
small valid catalogue in `valid`; the generator must fail and name the fault.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ["ZANDEL_L10N_GENERATOR"]
FIXTURES = os.path.join(os.environ["ZANDEL_TEST_DATA"], "l10n", "generator")

# fixture -> what the generator must report
BROKEN = {
    "missing_key": 'de.json: "madeBy": is missing',
    "extra_key": 'de.json: "farewell": is not a key of the catalogue',
    "undeclared_placeholder": 'de.json: "openLink": uses the undeclared placeholder "{link}"',
    "plural_without_other": 'de.json: "photoCount": is a plural message without the "other" form',
    "plural_form_the_language_does_not_use": 'de.json: "photoCount": has the plural form "few", which de does not use',
    "regional_key_outside_its_list": 'pt_BR.json: "openLink": is outside the keys that pt_BR replaces',
    "settled_row_changed": 'de.json: "greeting": must read "Hallo" (a settled row)',
    "linux_key_missing": 'linux/de.json: "greeting": is missing',
    "linux_key_outside_the_reference": 'linux/de.json: "openLink": is not among the keys linux/en.json gives',
}


class GeneratorChecks(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        self.data = os.path.join(self.work, "data")
        self.out = os.path.join(self.work, "out")
        shutil.copytree(os.path.join(FIXTURES, "valid"), self.data)

    def overlay(self, fixture):
        shutil.copytree(os.path.join(FIXTURES, fixture), self.data, dirs_exist_ok=True)

    def generate(self, *flags):
        return subprocess.run(
            [sys.executable, "-B", GENERATOR, "--data", self.data, "--out", self.out, *flags],
            capture_output=True,
            text=True,
        )

    def test_each_broken_fixture_fails_and_names_its_fault(self):
        for fixture, message in BROKEN.items():
            with self.subTest(fixture=fixture):
                shutil.rmtree(self.data)
                shutil.copytree(os.path.join(FIXTURES, "valid"), self.data)
                self.overlay(fixture)
                result = self.generate()
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.out), "a failed run must write nothing")

    def test_valid_catalogue_generates_accessors(self):
        result = self.generate()
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.out, "app_localizations_messages.h"), encoding="utf-8") as f:
            header = f.read()
        self.assertIn("QString greeting() const;", header)
        self.assertIn("QString photoCount(qint64 count) const;", header)
        self.assertIn("std::function<QString(const QString&)> openLink() const;", header)
        with open(os.path.join(self.out, "app_localizations_messages.cpp"), encoding="utf-8") as f:
            source = f.read()
        # The maker's name is a piece of its own, read from the build settings.
        self.assertIn("zandel::build::kCompanyName", source)
        self.assertIn("{K::Constant, 0, nullptr, 0}", source)


    def test_each_platform_gets_its_own_texts(self):
        for platform, shown, hidden in (("linux", "Hello, desktop", '"Hello"'), ("windows", '"Hello"', "desktop")):
            with self.subTest(platform=platform):
                result = self.generate("--platform", platform)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(os.path.join(self.out, "app_localizations_messages.cpp"), encoding="utf-8") as f:
                    source = f.read()
                self.assertIn(shown, source)
                self.assertNotIn(hidden, source)
                # A regional table keeps its own Linux wording.
                if platform == "linux":
                    self.assertIn("Oi, area de trabalho", source)


if __name__ == "__main__":
    unittest.main()
