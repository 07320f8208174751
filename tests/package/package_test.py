#!/usr/bin/env python3
"""Checks of the Debian package as a clerk's machine gets it, one test per check.

scripts/check-package makes the package and runs these through ctest (label "package") with
STAFF_PACKAGE naming the .deb; without it each check says so and is skipped (status 77).

  package_test.py TEST_NAME   e.g. package_test.py test_control_fields
The paths it needs come from the environment that tests/CMakeLists.txt gives each test:
STAFF_SOURCE_DIR (the checkout), STAFF_VERSION, and STAFF_TEST_PROGRAM (the test program,
whose golden sessions run against the installed programs).
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

SKIPPED = 77
SOURCE = os.environ.get("STAFF_SOURCE_DIR", "")
VERSION = os.environ.get("STAFF_VERSION", "")
PROGRAMS = ["staff_v3", "staff_v2", "staff_v1"]
INSTALLED_FILES = re.compile(
    r"^\./usr/(bin/staff_(v[123]|export)|share/man/man1/staff_(v[123]|export)\.1\.gz|"
    r"share/doc/staff-register/(copyright|changelog\.Debian\.gz|clerks-guide\.md\.gz)|"
    r"share/locale/zh_CN/LC_MESSAGES/staff-register\.mo)$")


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, **kw)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = os.environ["STAFF_PACKAGE"]
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.scratch.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.bin = os.path.join(cls.root, "usr", "bin")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name], text=True, check=True).stdout.strip()

    def test_lintian(self):
        """Debian's own checks of the package: any error fails; warnings and notes are shown."""
        r = run(["lintian", "--fail-on", "error", "--info", self.deb], text=True)
        print(r.stdout + r.stderr)
        self.assertEqual(r.returncode, 0, "lintian found errors")

    def test_control_fields(self):
        """A proper name and version, a summary and description, the library dependencies
        dpkg-shlibdeps found, and nothing recommended: the programs speak a UTF-8 terminal
        themselves."""
        self.assertEqual(self.field("Package"), "staff-register")
        self.assertEqual(self.field("Version"), VERSION + "-1")
        depends = self.field("Depends")
        for lib in ["libc6", "libstdc++6"]:
            self.assertIn(lib + " (", depends)
        self.assertEqual(self.field("Recommends"), "")
        self.assertGreater(len(self.field("Description").splitlines()), 3, "no long description")

    def test_apt_can_install(self):
        """apt can satisfy what the package needs here (a simulation: nothing is installed)."""
        r = run(["apt-get", "install", "--simulate", "--no-install-recommends", self.deb],
                text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_contents(self):
        """The programs, a manual page for each, the copyright file and changelog, the clerk's
        guide and staff_export's Chinese catalogue; nothing else."""
        for program in PROGRAMS + ["staff_export"]:
            self.assertTrue(os.access(os.path.join(self.bin, program), os.X_OK), program)
            page = os.path.join(self.root, "usr/share/man/man1", program + ".1.gz")
            self.assertTrue(os.path.isfile(page), page)
        files = []
        for d, _, names in os.walk(self.root):
            files += ["./" + os.path.relpath(os.path.join(d, n), self.root) for n in names]
        self.assertEqual([f for f in files if not INSTALLED_FILES.match(f)], [])

    def test_copyright(self):
        """The copyright file carries LICENSE word for word, in Debian's format."""
        with open(os.path.join(self.root, "usr/share/doc/staff-register/copyright")) as f:
            copyright_text = f.read()
        self.assertIn("\nLicense: Expat\n", copyright_text)
        body = copyright_text.split("\nLicense: ", 1)[1].split("\n", 1)[1]
        body = "".join("\n" if line == " ." else line[1:] + "\n"
                       for line in body.rstrip("\n").split("\n"))
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read()
        self.assertEqual(body.strip(), licence[licence.index("Permission is hereby"):].strip())

    def test_changelog(self):
        """The changelog's latest entry is this version."""
        path = os.path.join(self.root, "usr/share/doc/staff-register/changelog.Debian.gz")
        with gzip.open(path, "rt") as f:
            latest = f.readline()
        self.assertTrue(latest.startswith("staff-register (%s-1) " % VERSION), latest)

    def test_clerks_guide(self):
        """The clerk's guide is docs/clerks-guide.md without the notes (HTML comments) for
        its keepers."""
        with open(os.path.join(SOURCE, "docs/clerks-guide.md")) as f:
            expected = re.sub(r"\n?[ ]*<!--[^>]*-->", "", f.read())
        path = os.path.join(self.root, "usr/share/doc/staff-register/clerks-guide.md.gz")
        with gzip.open(path, "rt") as f:
            self.assertEqual(f.read(), expected)

    def test_golden_sessions(self):
        """Every golden session (tests/testdata) with the installed programs, byte for byte."""
        env = dict(os.environ, STAFF_GOLDEN_PROGRAM_DIR=self.bin)
        r = run([os.environ["STAFF_TEST_PROGRAM"], "--gtest_filter=*/Golden.Session/*"],
                env=env, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertRegex(r.stdout, r"\[  PASSED  \] [1-9][0-9]* tests?\.")

    def test_installed_export(self):
        """The installed staff_export writes a session's tarvik.txt as the expected CSV."""
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(SOURCE, "tests/package/session.tarvik"), "rb") as f:
                tarvik = f.read().decode("utf-8").encode("gbk")
            with open(os.path.join(work, "tarvik.txt"), "wb") as f:
                f.write(tarvik)
            r = run([os.path.join(self.bin, "staff_export"), "--bom"], cwd=work)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(SOURCE, "tests/package/session.csv"), "rb") as f:
            self.assertEqual(r.stdout, f.read())

    def test_export_in_chinese(self):
        """In a Chinese locale the installed staff_export finds its catalogue beside it (the
        tree unpacked here, not in /usr) and speaks Chinese, in the locale's UTF-8 through a
        pipe."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "STAFF_TEXTDOMAINDIR")}
        env["LC_ALL"] = "zh_CN.UTF-8"
        with tempfile.TemporaryDirectory() as locales:
            if "zh_CN.utf8" not in run(["locale", "-a"], text=True).stdout.split():
                run(["localedef", "-i", "zh_CN", "-f", "UTF-8",
                     os.path.join(locales, "zh_CN.UTF-8")])
                env["LOCPATH"] = locales
            r = run([os.path.join(self.bin, "staff_export"), "--help"], env=env)
            missing = run([os.path.join(self.bin, "staff_export"), "missing.txt"], env=env,
                          cwd=locales)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.decode("utf-8").startswith(
            "用法：staff_export [--bom] [--gbk] [--no-formula-guard] [文件]\n"), r.stdout)
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr.decode("utf-8"),
                         "staff_export：missing.txt：无法打开（文件不存在、无法读取或不是普通文件）\n")

    def test_man_pages(self):
        """Every manual page renders, through man as a clerk reads it and through groff with
        every warning on."""
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        pages = os.path.join(self.root, "usr/share/man/man1")
        for name in sorted(os.listdir(pages)):
            page = os.path.join(pages, name)
            with gzip.open(page, "rb") as f:
                source = f.read()
            utf8 = run(["preconv"], input=source, env=env, check=True).stdout
            groff = run(["groff", "-man", "-ww", "-z", "-Tutf8"], input=utf8, env=env)
            self.assertEqual(groff.stderr.decode(), "", name)
            man = run(["man", "--warnings", "-l", page], env=env, text=True)
            self.assertEqual(man.stderr, "", name)
            self.assertRegex(man.stdout, r"(?s)NAME.*DESCRIPTION.*EXIT STATUS", name)
            self.assertIn("ENCODING", man.stdout, name)
            self.assertRegex(man.stdout, r"(?s)NOTES.*clerks.guide\.md\.gz", name)


if __name__ == "__main__":
    if not os.environ.get("STAFF_PACKAGE"):
        print("skipped: the package checks run through scripts/check-package, which makes the "
              "package and names it in STAFF_PACKAGE")
        sys.exit(SKIPPED)
    if not os.path.isfile(os.environ["STAFF_PACKAGE"]):
        sys.exit("no package at STAFF_PACKAGE=%s" % os.environ["STAFF_PACKAGE"])
    names = ["Package." + name for name in sys.argv[1:]]
    sys.exit(0 if unittest.main(argv=[sys.argv[0], "-v", *names], exit=False).result
             .wasSuccessful() else 1)
