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
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree

SKIPPED = 77
SOURCE = os.environ.get("STAFF_SOURCE_DIR", "")
VERSION = os.environ.get("STAFF_VERSION", "")
PROGRAMS = ["staff_v3", "staff_v2", "staff_v1"]
INSTALLED_FILES = re.compile(
    r"^\./usr/(bin/staff_(v[123]|export)|share/man/(zh_CN/)?man1/staff_(v[123]|export)\.1\.gz|"
    r"share/doc/staff-register/(copyright|changelog\.Debian\.gz|clerks-guide\.(txt|md\.gz))|"
    r"share/locale/zh_CN/LC_MESSAGES/staff-register\.mo|libexec/staff-register/staff-register|"
    r"share/applications/staff-register(-export)?\.desktop|"
    r"share/icons/hicolor/scalable/apps/staff-register\.svg)$")
LAUNCHER = "usr/libexec/staff-register/staff-register"
# The desktop's menu entries: the file, its name for a Chinese desktop, and the launcher's
# arguments.
DESKTOP_ENTRIES = {"staff-register.desktop": ("职工登记表", ""),
                   "staff-register-export.desktop": ("导出到电子表格", " --export")}
ICON = "usr/share/icons/hicolor/scalable/apps/staff-register.svg"
XLSX_CHECK = os.path.join(SOURCE, "tests/export_xlsx_check.py")
REGISTER = "职工登记表"
WORKBOOK = "职工.xlsx"
CLOSING = "按回车键关闭窗口……"
CATALOGUE = "usr/share/locale/zh_CN/LC_MESSAGES/staff-register.mo"
GUIDE_CHECK = os.path.join(SOURCE, "tests/clerks_guide_check.py")
# Headings every manual page has, in English and in Chinese: the first three in this order, then
# notes (which name the clerk's guide) and the pages to see also.
HEADINGS = {"": ["NAME", "DESCRIPTION", "EXIT STATUS", "ENCODING", "NOTES", "SEE ALSO"],
            "zh_CN": ["名称", "描述", "退出状态", "编码", "注意", "参见"]}


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, **kw)


def slurp(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def spill(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def session_tarvik():
    """The session's tarvik.txt (tests/package/session.tarvik) as the programs write it."""
    with open(os.path.join(SOURCE, "tests/package/session.tarvik"), encoding="utf-8") as f:
        return f.read().encode("gbk")


class Terminal:
    """A program at a pseudo-terminal of its own, its controlling one, as the desktop's
    terminal runs it: what it shows is waited for (a bounded time), keys are typed."""

    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.screen = b""
        self.seen = 0
        self.status = None

    def read_some(self, wait):
        ready, _, _ = select.select([self.fd], [], [], wait)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # the terminal closed with its program
            data = b""
        self.screen += data
        return bool(data)

    def shows(self, text, bound=20):
        wanted = text.encode("utf-8")
        deadline = time.monotonic() + bound
        while wanted not in self.screen[self.seen:]:
            if time.monotonic() > deadline or not self.read_some(0.1):
                return False
        self.seen = self.screen.index(wanted, self.seen) + len(wanted)
        return True

    def type(self, text):
        os.write(self.fd, text.encode("utf-8"))

    def running(self):
        return self.status is None and os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG |
                                                 os.WNOWAIT) is None

    def wait(self, bound=60):
        """The exit status; what it shows meanwhile is read, so that it never blocks on a
        full terminal. Killed after the bound."""
        deadline = time.monotonic() + bound
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
            elif time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
            else:
                self.read_some(0.05)
        while self.read_some(0):
            pass
        return self.status

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.wait()
        os.close(self.fd)

    def text(self):
        return self.screen.decode("utf-8", "replace")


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
        staff_export), and only xdg-utils recommended, whose xdg-open the export's menu
        entry opens the workbook with: the programs speak a UTF-8 terminal themselves."""
        self.assertEqual(self.field("Package"), "staff-register")
        self.assertEqual(self.field("Version"), VERSION + "-1")
        depends = self.field("Depends")
        for lib in ["libc6", "libstdc++6", "libxlsxwriter4"]:
            self.assertIn(lib + " (", depends)
        self.assertEqual(self.field("Recommends"), "xdg-utils")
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
        self.assertTrue(os.access(os.path.join(self.root, LAUNCHER), os.X_OK), LAUNCHER)
        for entry in DESKTOP_ENTRIES:
            self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/applications",
                                                        entry)), entry)
        self.assertTrue(os.path.isfile(os.path.join(self.root, ICON)), ICON)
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

    def test_desktop_entries(self):
        """The menu entries 职工登记表 and 导出到电子表格: desktop-file-validate finds nothing to
        say of them; each runs the package's launcher (the export with --export) in a
        terminal, under its Chinese name on a Chinese desktop, with the package's icon, an
        SVG in the hicolor theme."""
        for entry, (chinese, args) in DESKTOP_ENTRIES.items():
            path = os.path.join(self.root, "usr/share/applications", entry)
            r = run(["desktop-file-validate", path], text=True)
            self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""), entry)
            with open(path, encoding="utf-8") as f:
                keys = dict(line.split("=", 1) for line in f.read().splitlines()
                            if "=" in line)
            self.assertEqual(keys["Name[zh_CN]"], chinese, entry)
            self.assertEqual(keys["Terminal"], "true", entry)
            self.assertEqual(keys["Type"], "Application", entry)
            self.assertEqual(keys["Exec"], "/" + LAUNCHER + args, entry)
            self.assertEqual(keys["Icon"], "staff-register", entry)
        svg = xml.etree.ElementTree.parse(os.path.join(self.root, ICON)).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def launcher_environment(self, home, path_first=None):
        """A fresh HOME and nothing else of the user's: no XDG variables, a UTF-8 locale as a
        desktop's terminal has, and the directory with the test's own commands (a stand-in
        for xdg-open, say) first on the path."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "LC_")) and k not in ("LANG", "LANGUAGE")}
        env.update(HOME=home, LC_ALL="C.UTF-8", TERM="xterm")
        if path_first:
            env["PATH"] = path_first + os.pathsep + env["PATH"]
        return env

    def start_launcher(self, home, args=(), path_first=None):
        t = Terminal([os.path.join(self.root, LAUNCHER), *args],
                     self.launcher_environment(home, path_first))
        self.addCleanup(t.close)
        return t

    def test_launcher_files_a_record(self):
        """The launcher at a terminal with a fresh HOME: it makes the register's folder in the
        documents folder (as xdg-user-dir names it, or user-dirs.dirs when that cannot say,
        or HOME without either; a name with Chinese and a space is one folder), starts
        staff_v3 there, which files the record typed into that folder's tarvik.txt (after
        the records already there), and waits for Enter before the terminal would close."""
        record = "1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京市海淀区\n12345678\no\n0\n"
        old_line = session_tarvik().replace(b"1001", b"1000", 1)
        dirs_file = 'XDG_DESKTOP_DIR="$HOME/桌面"\nXDG_DOCUMENTS_DIR="$HOME/我的 文档"\n'
        cases = [
            ("no documents folder", None, False, REGISTER),
            ("documents in user-dirs.dirs", dirs_file, False, "我的 文档/" + REGISTER),
            ("xdg-user-dir failing", dirs_file, True, "我的 文档/" + REGISTER),
            ("an absolute documents folder", 'XDG_DOCUMENTS_DIR="/HOME/docs"\n', True, None),
            ("records already there", None, False, REGISTER),
        ]
        for name, dirs, failing_tool, folder in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as home:
                if folder is None:
                    dirs = dirs.replace("/HOME", home)
                    folder = "docs/" + REGISTER
                if dirs:
                    spill(os.path.join(home, ".config/user-dirs.dirs"), dirs.encode())
                tools = None
                if failing_tool:
                    tools = os.path.join(home, "tools")
                    spill(os.path.join(tools, "xdg-user-dir"), b"#!/bin/sh\nexit 1\n")
                    os.chmod(os.path.join(tools, "xdg-user-dir"), 0o755)
                tarvik = os.path.join(home, folder, "tarvik.txt")
                before = old_line if name == "records already there" else b""
                if before:
                    spill(tarvik, before)
                t = self.start_launcher(home, path_first=tools)
                self.assertTrue(t.shows("退出请按：0"), t.text())
                t.type(record)
                self.assertTrue(t.shows(CLOSING), t.text())
                self.assertTrue(t.running(), "the terminal would close without waiting")
                self.assertEqual(slurp(tarvik), before + session_tarvik())
                t.type("\n")
                self.assertEqual(t.wait(), 0, t.text())

    def test_launcher_exports(self):
        """The launcher's export at a terminal with a fresh HOME: staff_export writes the
        register's tarvik.txt as 职工.xlsx in the register's folder (the openpyxl oracle takes
        it as the export of that file), and xdg-open is given it in a session of its own,
        where the closing terminal cannot hang up on the spreadsheet; the terminal then
        closes at once. When staff_export has something to say (also with a status of 0, as
        when it keeps the earlier workbook), xdg-open cannot open the workbook, or there is
        no register yet, the terminal waits for Enter, with what was said on it."""
        cases = [  # name, tarvik.txt, an earlier workbook, xdg-open's status, opened, status,
            # waits, shown
            ("exported and opened", session_tarvik(), False, 0, True, 0, False, None),
            ("a line to check", session_tarvik() + b"not a record\n", False, 0, True, 1, True,
             None),
            ("the earlier one kept", session_tarvik(), True, 0, True, 0, True, "职工（上次导出）.xlsx"),
            ("nothing opens it", session_tarvik(), False, 3, True, 1, True, None),
            ("no register yet", None, False, 0, False, 1, True, None),
        ]
        for name, tarvik, earlier, opener_status, opened, status, waits, shown in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as home:
                folder = os.path.join(home, REGISTER)
                if tarvik is not None:
                    spill(os.path.join(folder, "tarvik.txt"), tarvik)
                if earlier:
                    spill(os.path.join(folder, WORKBOOK), b"the earlier export")
                tools = os.path.join(home, "tools")
                log = os.path.join(home, "xdg-open.log")
                # The stand-in notes what it was given and its session, then copies it.
                opener = ('#!/bin/sh\nprintf "%%s\\n" "$1" "$(cut -d" " -f6 /proc/$$/stat)" > "%s"\n'
                          'cp -- "$1" "%s.xlsx"\nexit %d\n' % (log, log, opener_status))
                spill(os.path.join(tools, "xdg-open"), opener.encode())
                os.chmod(os.path.join(tools, "xdg-open"), 0o755)
                t = self.start_launcher(home, ["--export"], path_first=tools)
                workbook = os.path.join(folder, WORKBOOK)
                if waits:
                    if shown is not None:
                        self.assertTrue(t.shows(shown), t.text())
                    self.assertTrue(t.shows(CLOSING), t.text())
                    self.assertTrue(t.running(), "the terminal would close without waiting")
                    t.type("\n")
                self.assertEqual(t.wait(), status, t.text())
                self.assertEqual(os.path.isfile(log), opened, t.text())
                if not opened:
                    self.assertFalse(os.path.exists(workbook))
                    continue
                given, session = slurp(log).decode().split("\n")[:2]
                self.assertEqual(given, workbook)
                self.assertNotEqual(int(session), t.pid, "xdg-open ran in the terminal's session")
                self.assertEqual(slurp(log + ".xlsx"), slurp(workbook))
                check = run(["/usr/bin/python3", XLSX_CHECK, workbook,
                             os.path.join(SOURCE, "tests/package/session.csv")], text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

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
