#!/usr/bin/python3
"""The Windows installer under Wine, as a clerk's Chinese Windows runs it, in both of its ways.

  windows_installer_test.py SOURCE_DIR SETUP_EXE README_TXT

scripts/test-windows runs it on the installer the windows workflow made, with the README.txt
of the zip made beside it. Wine runs in a prefix
of its own with a HOME of its own, both made here and removed afterwards (Wine links the
user's Documents and desktop to HOME: the real one would get the register's folder), in a
Chinese locale (the system code page 936 of a Chinese Windows, made with localedef where the
machine has none). For an install for every user (Wine's user counts as an administrator)
and one for the current user (/CurrentUser), each silent (/S):
- the programs, README.txt and the uninstaller are in the programs' folder, the register's
  folder is made, and the entry in the list of programs names the uninstaller;
- the Start-menu folder holds the four shortcuts and the desktop the fifth, and each one's
  target, arguments and working folder, read back with lnkinfo (liblnk-utils), are right;
- the register shortcut's command, run as the shortcut runs it (its target and arguments in
  its working folder), files a record typed to it into the register's tarvik.txt; the export
  shortcut's then writes 职工.xlsx there, which the openpyxl oracle (export_xlsx_check.py)
  takes as the export of that tarvik.txt, and has it opened with the program Windows has
  for .xlsx (one the test registers, which copies the file it is given);
- the uninstaller, silent, removes the programs, the shortcuts and the entry, and leaves the
  register's folder and everything in it (tarvik.txt, 职工.xlsx) as they were.
Each failure is one line on standard error; the status is 1 when any check failed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PRODUCT = "职工登记表"
PROGRAMS = ["staff_v3.exe", "staff_v2.exe", "staff_v1.exe", "staff_export.exe",
            "staff_workbook.exe", "README.txt", "uninstall.exe"]
MENU_LINKS = ["使用说明.lnk", "导出到电子表格.lnk", "打开登记表文件夹.lnk", "职工登记表.lnk"]
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\staff-register"
# What the clerk types at the register shortcut: one record, then 0 (as the session's
# tarvik.txt of the package checks has it).
RECORD_TYPED = "1\n1\n1001\n张三\n男\n30\n本科\n3000\n北京市海淀区\n12345678\no\n0\n"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("windows_installer_test: " + what, file=sys.stderr)
    return ok


def slurp(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def eventually(holds, bound=30):
    """Checks the condition until it holds (True) or the bound in seconds has passed."""
    deadline = time.monotonic() + bound
    while not holds():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class Wine:
    """A Wine prefix, HOME and Chinese locale of the test's own."""

    def __init__(self, scratch):
        self.home = os.path.join(scratch, "home")
        self.prefix = os.path.join(scratch, "prefix")
        os.mkdir(self.home)
        self.env = dict(os.environ, HOME=self.home, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        for name in [n for n in self.env if n.startswith("LC_") or n in ("LANG", "LANGUAGE")]:
            del self.env[name]
        self.env["LC_ALL"] = "zh_CN.UTF-8"
        self.env.update(chinese_locale(scratch, self.env))
        os.mkdir(self.prefix)
        self.start()  # makes the prefix
        users = [u for u in os.listdir(self.drive("C:\\users")) if u != "Public"]
        if len(users) != 1:
            raise SystemExit("windows_installer_test: the prefix has the users %r" % users)
        self.profile = "C:\\users\\" + users[0]

    def start(self):
        """A server that stays up between the programs, so that each starts at once, and goes
        a second after the last one (settle waits for that). Neither it nor the services that
        its first program starts get our pipes, which they would hold open after every
        program."""
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                 "stderr": subprocess.DEVNULL}
        subprocess.run(["wineserver", "-p1"], env=self.env, check=True, **quiet)
        subprocess.run(["setarch", "x86_64", "-R", "wine", "cmd", "/c", "exit"], env=self.env,
                       check=True, **quiet)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)

    def run(self, *argv, cwd=None, stdin=b"", settle=False):
        """Runs a Windows program; with settle, also waits for every process of the prefix to
        end (the uninstaller goes on in a copy of itself)."""
        r = subprocess.run(["setarch", "x86_64", "-R", "wine", *argv], cwd=cwd, env=self.env,
                           input=stdin, capture_output=True)
        if settle:
            subprocess.run(["wineserver", "-w"], env=self.env, check=True)
            self.start()
        return r

    def drive(self, path):
        """The Unix path of a path on drive C: of the prefix."""
        return os.path.join(self.prefix, "drive_c", *path[3:].split("\\"))

    def registry(self, root, key):
        """The key's string values, through reg export (UTF-16); None when it is missing."""
        out = os.path.join(self.home, "key.reg")
        if self.run("reg", "export", root + "\\" + key, "Z:" + out.replace("/", "\\"),
                    "/y").returncode != 0 or not os.path.exists(out):
            return None
        with open(out, "rb") as f:
            text = f.read().decode("utf-16")
        os.remove(out)
        return {m.group(1): m.group(2).replace('\\"', '"').replace("\\\\", "\\")
                for m in re.finditer(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"\r?$', text, re.M)}


def chinese_locale(scratch, env):
    """The variables for a zh_CN.UTF-8 locale: the machine's, or one made with localedef."""
    r = subprocess.run(["locale", "charmap"], env=env, capture_output=True, text=True)
    if r.stdout.strip() == "UTF-8":
        return {}
    locales = os.path.join(scratch, "locales")
    os.mkdir(locales)
    r = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8",
                        os.path.join(locales, "zh_CN.UTF-8")], capture_output=True, text=True)
    if r.returncode > 1:  # 1: it warned of what it left out
        raise SystemExit("windows_installer_test: localedef: " + r.stderr)
    return {"LOCPATH": locales}


def link(path):
    """A shortcut's target, arguments and working folder, as lnkinfo reads them (its ANSI
    strings in the code page of a Chinese Windows)."""
    r = subprocess.run(["lnkinfo", "-c", "windows-936", path], capture_output=True, text=True)
    if not check(r.returncode == 0, "lnkinfo cannot read %s: %s" % (path, r.stderr.strip())):
        return None
    fields = dict(re.findall(r"^\t([A-Za-z ]+?)\s*:\s?(.*)$", r.stdout, re.M))
    return (fields.get("Local path"), fields.get("Command line arguments", ""),
            fields.get("Working directory"))


def check_install(wine, mode, setup, readme):
    """One silent install, its shortcuts and what they run, then its silent uninstall."""
    every_user = mode == "every user"
    programs = ("C:\\Program Files\\staff-register" if every_user else
                wine.profile + "\\AppData\\Local\\Programs\\staff-register")
    register = ("C:\\users\\Public\\Documents\\" if every_user else
                wine.profile + "\\Documents\\") + PRODUCT
    menu = ("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" if every_user else
            wine.profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
            ) + PRODUCT
    desktop = ("C:\\users\\Public\\Desktop" if every_user else wine.profile + "\\Desktop")
    root = "HKLM" if every_user else "HKCU"
    where = "installed for " + mode

    r = wine.run(setup, "/S", *([] if every_user else ["/CurrentUser"]))
    if not check(r.returncode == 0, "%s: the installer ended with %d" % (where, r.returncode)):
        return
    for name in PROGRAMS:
        check(os.path.isfile(wine.drive(programs + "\\" + name)),
              "%s: no %s in %s" % (where, name, programs))
    check(slurp(wine.drive(programs + "\\README.txt")) == readme,
          "%s: README.txt is not the zip's" % where)
    check(os.path.isdir(wine.drive(register)), "%s: no register folder %s" % (where, register))
    entry = wine.registry(root, UNINSTALL_KEY) or {}
    check(entry.get("DisplayName") == PRODUCT and
          entry.get("UninstallString") == '"%s\\uninstall.exe"' % programs and
          entry.get("QuietUninstallString") == '"%s\\uninstall.exe" /S' % programs,
          "%s: the list of programs has %r" % (where, entry))

    links = {name: link(wine.drive(menu + "\\" + name)) for name in
             (sorted(os.listdir(wine.drive(menu))) if os.path.isdir(wine.drive(menu)) else [])}
    check(sorted(links) == sorted(MENU_LINKS), "%s: the Start-menu folder holds %r" %
          (where, sorted(links)))
    expected = {
        "职工登记表.lnk": (programs + "\\staff_v3.exe", "", register),
        "导出到电子表格.lnk": (programs + "\\staff_workbook.exe", "", register),
        "打开登记表文件夹.lnk": (register, "", register),
        "使用说明.lnk": (programs + "\\README.txt", "", programs),
    }
    for name, want in expected.items():
        check(links.get(name) == want, "%s: %s is %r, not %r" % (where, name, links.get(name), want))
    on_desktop = link(wine.drive(desktop + "\\职工登记表.lnk"))
    check(on_desktop == expected["职工登记表.lnk"],
          "%s: the desktop's 职工登记表.lnk is %r" % (where, on_desktop))

    # What the shortcuts start, started so: the target with its arguments, in its folder.
    folder = wine.drive(register)
    target, _, working = expected["职工登记表.lnk"]
    r = wine.run(target, cwd=wine.drive(working), stdin=RECORD_TYPED.encode("gbk"))
    with open(os.path.join(SOURCE, "tests/package/session.tarvik"), encoding="utf-8") as f:
        filed = f.read().encode("gbk")
    tarvik = os.path.join(folder, "tarvik.txt")
    check(r.returncode == 0 and slurp(tarvik) == filed,
          "%s: the register shortcut's program did not file the record typed (status %d)" %
          (where, r.returncode))
    opened = wine.drive("C:\\opened.xlsx")
    target, _, working = expected["导出到电子表格.lnk"]
    r = wine.run(target, cwd=wine.drive(working))
    workbook = os.path.join(folder, "职工.xlsx")
    check(r.returncode == 0 and os.path.isfile(workbook),
          "%s: the export shortcut's program ended with %d, %s: %s" %
          (where, r.returncode, "a workbook" if os.path.isfile(workbook) else "no workbook",
           r.stderr.decode("gbk", "replace")))
    if os.path.isfile(workbook):
        oracle = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tests/export_xlsx_check.py"),
                                 workbook, os.path.join(SOURCE, "tests/package/session.csv")],
                                capture_output=True, text=True)
        check(oracle.returncode == 0, "%s: 职工.xlsx: %s" % (where, oracle.stderr.strip()))
        # The program that opens it is started by the shell, and goes on after the export's.
        check(eventually(lambda: slurp(opened) == slurp(workbook)),
              "%s: 职工.xlsx was not opened with the program for .xlsx" % where)
    if os.path.exists(opened):
        os.remove(opened)

    before = {name: slurp(os.path.join(folder, name)) for name in os.listdir(folder)}
    r = wine.run(wine.drive(programs + "\\uninstall.exe"), "/S", settle=True)
    check(r.returncode == 0, "%s: the uninstaller ended with %d" % (where, r.returncode))
    for gone in [programs, menu, desktop + "\\职工登记表.lnk"]:
        check(not os.path.exists(wine.drive(gone)), "%s: %s is left after uninstalling" %
              (where, gone))
    check(wine.registry(root, UNINSTALL_KEY) is None,
          "%s: the list of programs still has the entry after uninstalling" % where)
    after = ({name: slurp(os.path.join(folder, name)) for name in os.listdir(folder)}
             if os.path.isdir(folder) else None)
    check(after == before and "tarvik.txt" in before,
          "%s: the register's folder changed on uninstalling: %r, was %r" %
          (where, sorted(after or []), sorted(before)))


def main(setup):
    with tempfile.TemporaryDirectory(prefix="staff-installer-") as scratch:
        wine = Wine(scratch)
        # The program Windows has for .xlsx in this prefix: cmd copying the file it is given.
        handler = '"C:\\windows\\system32\\cmd.exe" /c copy /y "%1" "C:\\opened.xlsx"'
        for key, value in [("HKCR\\.xlsx", "StaffTestWorkbook"),
                           ("HKCR\\StaffTestWorkbook\\shell\\open\\command", handler)]:
            check(wine.run("reg", "add", key, "/ve", "/d", value, "/f").returncode == 0,
                  "cannot register the test's program for .xlsx")
        with open(README, "rb") as f:
            readme = f.read()
        for mode in ["every user", "the current user"]:
            check_install(wine, mode, setup, readme)
        wine.stop()
    if failures:
        sys.exit(1)
    print("windows_installer_test: %s installs for every user and for the current user, its "
          "shortcuts run the register and the export, and its uninstaller leaves the register"
          % os.path.basename(setup))


if __name__ == "__main__":
    SOURCE, SETUP, README = sys.argv[1:4]
    main(SETUP)
