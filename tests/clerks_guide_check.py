#!/usr/bin/env python3
"""Checks of the clerk's guide and of what the clerk gets made from it.

  clerks_guide_check.py sections SOURCE_DIR
      docs/clerks-guide.zh_CN.md (the guide the clerk reads) and docs/clerks-guide.md (its
      English translation) have the same sections in the same order, each with the same Linux
      and Windows parts; the parts are well formed, and the Chinese guide uses no Markdown
      beyond what cmake/clerks_guide.cmake turns into plain text.
  clerks_guide_check.py text SOURCE_DIR linux|windows FILE
      FILE is the guide's part for that system as plain text: the guide installed on Linux
      (clerks-guide.txt), or the Windows zip's README.txt (a head, then the Windows part, in
      UTF-8 with a byte order mark and CR LF line ends). Nothing in it is Markdown or concerns
      the other system.
  clerks_guide_check.py markdown SOURCE_DIR linux FILE
      FILE is the guide's Linux part as Markdown, without the notes for its keepers.
  clerks_guide_check.py messages SOURCE_DIR
      Every message of the three editions and of the export shortcut's staff_workbook (each
      msg_ text of the texts headers of common/, v1/ to v3/ and workbook/) is quoted in the
      Chinese guide as the programs show it, in “ ”: a line of it may be broken across the
      guide's lines, nothing else may differ. A message that quotes what the clerk typed is
      shown with an example of it, each of its pieces inside the quotes of the whole.

Every failure is one line on standard error, and the status is 1.
"""

import glob
import os
import re
import sys

GUIDE = "docs/clerks-guide.zh_CN.md"
TRANSLATION = "docs/clerks-guide.md"
SYSTEMS = ("linux", "windows")
NOTE = re.compile(r"<!--.*?-->", re.S)
SECTION = re.compile(r"<!-- section: ([a-z-]+) -->")
PART = re.compile(r"<!-- (/?)(linux|windows) -->")

# What a clerk of the other system has no use for: commands, keys, files and words that only
# make sense there.
FOREIGN = {
    "windows": ["Linux", "scripts/start", "cd ~", "Ctrl-D", "man staff", "iconv", "luit",
                "STAFF_GBK_TERMINAL", "LANG=", "/usr/", "locale", "语言环境", "LibreOffice Calc"],
    "linux": [".exe", "C:\\", "Ctrl-Z", "记事本", "资源管理器", "PowerShell", "代码页",
              "Windows 终端"],
}

failures = []


def fail(message):
    failures.append(message)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sections(path):
    """The guide's sections in order: (name, heading, the parts of each system in it)."""
    found = []
    lines = read(path).split("\n")
    part = None
    for number, line in enumerate(lines, 1):
        where = "%s:%d" % (path, number)
        for closing, system in PART.findall(line):
            if closing and part != system:
                fail("%s: an end of a %s part that was not begun" % (where, system))
            elif not closing and part:
                fail("%s: a %s part begun inside a %s part" % (where, system, part))
            part = None if closing else system
            if not closing and found:
                found[-1][2].append(system)
        if line.startswith("## "):
            match = SECTION.fullmatch(lines[number - 2]) if number > 1 else None
            if not match:
                fail("%s: the heading %r has no section note on the line before it" %
                     (where, line))
                continue
            found.append((match.group(1), line[3:], []))
    if part:
        fail("%s: a %s part is not ended" % (path, part))
    return found


def check_sections(source):
    guide = sections(os.path.join(source, GUIDE))
    translation = sections(os.path.join(source, TRANSLATION))
    names = [name for name, _, _ in guide]
    if len(set(names)) != len(names):
        fail("%s: a section name is used twice: %s" % (GUIDE, names))
    if names != [name for name, _, _ in translation]:
        fail("the sections differ:\n  %s: %s\n  %s: %s" %
             (GUIDE, names, TRANSLATION, [name for name, _, _ in translation]))
    for (name, _, parts), (_, _, translated) in zip(guide, translation):
        if parts != translated:
            fail("section %s: %s has the parts %s, %s has %s" %
                 (name, GUIDE, parts, TRANSLATION, translated))
    if not names:
        fail("%s: no sections" % GUIDE)
    text = NOTE.sub("", read(os.path.join(source, GUIDE)))
    for number, line in enumerate(text.split("\n"), 1):
        where = "%s (less its notes), line %d" % (GUIDE, number)
        for mark in ["`", "**", "](", "\t"]:
            if mark in line:
                fail("%s: %r, which the plain text would show: %s" % (where, mark, line))
        if re.match(r"(#{3,} |\* |\d+\. |\|)", line) or (line.startswith("# ") and number > 3):
            fail("%s: Markdown that the plain text does not turn into text: %s" % (where, line))


def part_of(source, system):
    """The guide's Markdown for SYSTEM, as cmake/clerks_guide.cmake makes it."""
    other = "windows" if system == "linux" else "linux"
    text = read(os.path.join(source, GUIDE))
    text = re.sub(r"<!-- %s -->.*?<!-- /%s -->\n" % (other, other), "", text, flags=re.S)
    text = re.sub(r"\n?[ ]*<!--[^>]*-->", "", text)
    text = re.sub(r"\n\n\n+", "\n\n", text).replace("\n\n## ", "\n\n\n## ")
    return text.strip() + "\n"


def as_text(markdown):
    text = re.sub(r"^# ", "", markdown)
    text = re.sub(r"\n## ([^\n]*)", "\n【\\1】", text)
    return text.replace("\n- ", "\n● ")


def check_text(source, system, path):
    with open(path, "rb") as f:
        data = f.read()
    if system == "windows":
        if not data.startswith(b"\xef\xbb\xbf"):
            fail("%s: does not start with a UTF-8 byte order mark" % path)
        data = data[3:]
        if re.search(rb"(?<!\r)\n", data) or not data.endswith(b"\r\n"):
            fail("%s: has line ends that are not CR LF" % path)
        data = data.replace(b"\r\n", b"\n")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        fail("%s: not UTF-8: %s" % (path, e))
        return
    expected = as_text(part_of(source, system))
    if not text.endswith(expected):
        fail("%s: does not end in the guide's %s part as plain text (%s)" % (path, system, GUIDE))
    if system == "windows" and not text.startswith("职工登记表 "):
        fail("%s: does not start with the head naming the folder's files" % path)
    for number, line in enumerate(text.split("\n"), 1):
        where = "%s:%d" % (path, number)
        if re.match(r"(#+ |- |\* |\|)", line) or "<!--" in line or "`" in line:
            fail("%s: Markdown in the plain text: %s" % (where, line))
        for word in FOREIGN[system]:
            if word in line:
                fail("%s: %r, which concerns the other system: %s" % (where, word, line))
    headings = re.findall(r"^【(.*)】$", text, re.M)
    wanted = [heading for heading in re.findall(r"^## (.*)$", part_of(source, system), re.M)]
    if headings != wanted or not headings:
        fail("%s: the headings are %s, not %s" % (path, headings, wanted))


def check_markdown(source, system, path):
    if read(path) != part_of(source, system):
        fail("%s: is not the %s part of %s without its notes" % (path, system, GUIDE))


# A text of a texts header: its name and its C++ string literals, one after the other.
TEXT = re.compile(r'inline constexpr std::string_view (msg_\w+)\s*=\s*((?:\s*"(?:[^"\\]|\\.)*")+)')


def inside_quotes(text, at):
    """Whether the text at this place is inside “ ”: the last mark before it opens a quote."""
    return text.rfind("“", 0, at) > text.rfind("”", 0, at)


def check_messages(source):
    quoted = re.sub(r"\s+", "", NOTE.sub("", read(os.path.join(source, GUIDE))))
    headers = sorted(glob.glob(os.path.join(source, "common", "**", "*_texts.h"), recursive=True) +
                     glob.glob(os.path.join(source, "v[123]", "*_texts.h")) +
                     glob.glob(os.path.join(source, "workbook", "*_texts.h")))
    count = 0
    for header in headers:
        for name, literals in TEXT.findall(read(header)):
            text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literals))
            for line in text.replace("\\n", "\n").split("\n"):
                count += 1
                wanted = re.sub(r"\s+", "", line)
                if not wanted:
                    continue
                places = [m.start() for m in re.finditer(re.escape(wanted), quoted)]
                if not places:
                    fail("%s: %s is not quoted in %s: %s" %
                         (os.path.relpath(header, source), name, GUIDE, line))
                elif not any(inside_quotes(quoted, at) for at in places):
                    fail("%s: %s is in %s, but nowhere in “ ”: %s" %
                         (os.path.relpath(header, source), name, GUIDE, line))
    if count < 10:
        fail("found only %d messages in %s" % (count, headers))


def main(argv):
    if len(argv) == 3 and argv[1] == "sections":
        check_sections(argv[2])
    elif len(argv) == 3 and argv[1] == "messages":
        check_messages(argv[2])
    elif len(argv) == 5 and argv[1] in ("text", "markdown") and argv[3] in SYSTEMS:
        (check_text if argv[1] == "text" else check_markdown)(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)
    for message in failures:
        print(message, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
