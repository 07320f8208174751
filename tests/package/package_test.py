#!/usr/bin/env python3
"""Checks of the Debian package as a clerk's machine gets it, one test per check.

scripts/check-package makes the package and runs these through ctest (label "package") with
STAFF_PACKAGE naming the .deb; without it each check says so and is skipped (status 77).

  package_test.py TEST_NAME   e.g. package_test.py test_control_fields
The paths it needs come from the environment that tests/CMakeLists.txt gives each test:
STAFF_SOURCE_DIR (the checkout), STAFF_VERSION, and STAFF_TEST_PROGRAM (the test program,
whose golden sessions run against the installed programs).
"""

import gettext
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
    r"^\./usr/(bin/staff_(v[123]|export)|share/man/(zh_CN/)?man1/staff_(v[123]|export)\.1\.gz|"
    r"share/doc/staff-register/(copyright|changelog\.Debian\.gz|clerks-guide\.(txt|md\.gz))|"
    r"share/locale/zh_CN/LC_MESSAGES/staff-register\.mo)$")
CATALOGUE = "usr/share/locale/zh_CN/LC_MESSAGES/staff-register.mo"
GUIDE_CHECK = os.path.join(SOURCE, "tests/clerks_guide_check.py")
# Headings every manual page has, in English and in Chinese: the first three in this order, then
# notes (which name the clerk's guide) and the pages to see also.
HEADINGS = {"": ["NAME", "DESCRIPTION", "EXIT STATUS", "ENCODING", "NOTES", "SEE ALSO"],
            "zh_CN": ["名称", "描述", "退出状态", "编码", "注意", "参见"]}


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

    @classmethod
    def chinese_locale(cls):
        """The environment of a Chinese UTF-8 locale: the machine's zh_CN.UTF-8, or one made
        here with localedef when the machine has none."""
        env = dict(os.environ, LC_ALL="zh_CN.UTF-8", MANWIDTH="80")
        env.pop("LANGUAGE", None)
        if run(["locale", "charmap"], env=env, text=True).stdout.strip() == "UTF-8":
            return env
        locales = os.path.join(cls.scratch.name, "locales")
        if not os.path.isdir(locales):
            os.mkdir(locales)
            r = run(["localedef", "-i", "zh_CN", "-f", "UTF-8",
                     os.path.join(locales, "zh_CN.UTF-8")], text=True)
            # localedef warns of what it leaves out of the locale, and ends with 1 for it.
            if r.returncode > 1:
                raise AssertionError("localedef could not make zh_CN.UTF-8: " + r.stderr)
        env["LOCPATH"] = locales
        charmap = run(["locale", "charmap"], env=env, text=True).stdout.strip()
        if charmap != "UTF-8":
            raise AssertionError("no zh_CN.UTF-8 locale, even made with localedef: " + charmap)
        return env

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name], text=True, check=True).stdout.strip()

    def test_lintian(self):
        """Debian's own checks of the package: any error fails; warnings and notes are shown."""
        r = run(["lintian", "--fail-on", "error", "--info", self.deb], text=True)
        print(r.stdout + r.stderr)
        self.assertEqual(r.returncode, 0, "lintian found errors")

    def test_control_fields(self):
        """A proper name and version, a summary and description (with a paragraph in Chinese),
        the library dependencies dpkg-shlibdeps found (libxlsxwriter's runtime for
        staff_export), and nothing recommended: the programs speak a UTF-8 terminal
        themselves."""
        self.assertEqual(self.field("Package"), "staff-register")
        self.assertEqual(self.field("Version"), VERSION + "-1")
        depends = self.field("Depends")
        for lib in ["libc6", "libstdc++6", "libxlsxwriter4"]:
            self.assertIn(lib + " (", depends)
        self.assertEqual(self.field("Recommends"), "")
        self.assertGreater(len(self.field("Description").splitlines()), 3, "no long description")
        self.assertRegex(self.field("Description"), "职工登记表", "no paragraph for the clerk")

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
            for language in HEADINGS:
                page = os.path.join(self.root, "usr/share/man", language, "man1",
                                    program + ".1.gz")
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
        """The clerk's guide is the Linux part of docs/clerks-guide.zh_CN.md, as plain text for
        the clerk to open (clerks-guide.txt) and as Markdown (clerks-guide.md.gz), without the
        notes for its keepers; nothing in the text is Markdown or about Windows."""
        doc = os.path.join(self.root, "usr/share/doc/staff-register")
        with gzip.open(os.path.join(doc, "clerks-guide.md.gz"), "rb") as f:
            markdown = os.path.join(self.scratch.name, "clerks-guide.md")
            with open(markdown, "wb") as out:
                out.write(f.read())
        for form, path in [("text", os.path.join(doc, "clerks-guide.txt")),
                           ("markdown", markdown)]:
            r = run([sys.executable, GUIDE_CHECK, form, SOURCE, "linux", path], text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(doc, "clerks-guide.txt"), encoding="utf-8") as f:
            self.assertIn("职工登记表使用说明", f.read())

    def test_locale_catalogue(self):
        """staff_export's message catalogue in Chinese, as gettext finds it, translating its
        help and every other text."""
        path = os.path.join(self.root, CATALOGUE)
        self.assertTrue(os.path.isfile(path), "the package has no " + CATALOGUE)
        with open(path, "rb") as f:
            catalogue = gettext.GNUTranslations(f)
        messages = catalogue._catalog  # msgid -> msgstr, as gettext reads the .mo file
        usage = [m for m in messages if isinstance(m, str) and m.startswith("Usage: staff_export")]
        self.assertTrue(usage, "no translation of staff_export's help")
        self.assertRegex(messages[usage[0]], r"[\u4e00-\u9fff]", "the help is not in Chinese")
        untranslated = [m for m, text in messages.items() if m and not text]
        self.assertEqual(untranslated, [])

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
        env = self.chinese_locale()
        for k in [k for k in env if k.startswith("LC_") and k != "LC_ALL"]:
            del env[k]
        for k in ("LANG", "STAFF_TEXTDOMAINDIR"):
            env.pop(k, None)
        with tempfile.TemporaryDirectory() as work:
            r = run([os.path.join(self.bin, "staff_export"), "--help"], env=env)
            missing = run([os.path.join(self.bin, "staff_export"), "missing.txt"], env=env,
                          cwd=work)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.decode("utf-8").startswith(
            "用法：staff_export [--xlsx] [-o 输出文件 [--no-backup]] [--bom] [--gbk]\n"
            "                    [--no-formula-guard] [文件]\n"),
            r.stdout)
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr.decode("utf-8"),
                         "staff_export：missing.txt：无法打开（文件不存在、无法读取或不是普通文件）\n")

    def test_man_pages(self):
        """Every manual page renders without a warning, through man as a clerk reads it and
        through groff with every warning on: the English ones under C.UTF-8, the Chinese
        ones under zh_CN.UTF-8, where man picks them (and the English ones elsewhere)."""
        locales = {"": dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"),
                   "zh_CN": self.chinese_locale()}
        man_dir = os.path.join(self.root, "usr/share/man")
        for language, env in locales.items():
            pages = os.path.join(man_dir, language, "man1")
            names = sorted(os.listdir(pages))
            self.assertEqual(len(names), len(PROGRAMS) + 1, pages)
            for name in names:
                page = os.path.join(pages, name)
                where = os.path.join(language, name)
                with gzip.open(page, "rb") as f:
                    source = f.read()
                utf8 = run(["preconv"], input=source, env=env, check=True).stdout
                groff = run(["groff", "-man", "-ww", "-z", "-Tutf8"], input=utf8, env=env)
                self.assertEqual(groff.stderr.decode(), "", where)
                man = run(["man", "--warnings", "-l", page], env=env, text=True)
                self.assertEqual(man.stderr, "", where)
                headings = HEADINGS[language]
                self.assertRegex(man.stdout, "(?s)" + ".*".join(headings[:3]), where)
                for heading in headings[3:]:
                    self.assertRegex(man.stdout, "(?m)^%s$" % heading, where)
                self.assertRegex(man.stdout, r"(?s)\n%s\n.*clerks-guide\.txt" % headings[4], where)
        for language, env in locales.items():
            env = dict(env, MANPATH=man_dir)
            shown = run(["man", "staff_v3"], env=env, text=True)
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertTrue(shown.stdout.lstrip().startswith("STAFF_V3(1)"), shown.stdout[:200])
            self.assertIn(HEADINGS[language][0], shown.stdout, "man staff_v3 in " + env["LC_ALL"])


if __name__ == "__main__":
    if not os.environ.get("STAFF_PACKAGE"):
        print("skipped: the package checks run through scripts/check-package, which makes the "
              "package and names it in STAFF_PACKAGE")
        sys.exit(SKIPPED)
    if not os.path.isfile(os.environ["STAFF_PACKAGE"]):
        sys.exit("no package at STAFF_PACKAGE=%s" % os.environ["STAFF_PACKAGE"])
    names = ["Package." + name for name in sys.argv[1:]]
    result = unittest.main(argv=[sys.argv[0], "-v", *names], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # A check skipped on its own terms says why (unittest printed it) and is told to ctest.
    sys.exit(SKIPPED if result.skipped else 0)
