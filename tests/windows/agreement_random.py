#!/usr/bin/env python3
"""Both readers agree on random worlds.

Each seed makes a world in a Wine prefix (keys and values imported with Wine's
own regedit and reg, files and folders on drive C with odd names, INI files,
environment variables in HKCU\\Environment) and a batch of plug-ins drawn from
the whole action syntax. The Linux kestrel-cli reads the prefix's files; the
Windows kestrel-cli.exe, started under that prefix's Wine, reads the same world
through the Windows functions. Their logs must be equal, apart from:

- the "Testing:" line (a host path on one side, a Windows path on the other);
- the order of the entries of one action (Wine lists a folder in the host's
  order), so each action's lines are compared as a sorted list;
- the differences in CANNOT_AGREE below, each with its reason.

A disagreement is minimised (first the plug-in's actions, then the world's
entries, by delta debugging) and printed as a shell script that rebuilds the
small world and plug-in and runs both readers on it. The seed of a failure
reproduces it: agreement_random.py ... --seeds N.

Wine starts dominate the time: one start imports a world's registry, one runs
all of the world's plug-ins from a batch file.

    agreement_random.py LINUX_CLI WINDOWS_CLI WORK_DIR [--seeds 1-12] [--plugins 8]
Exit status 0 when every seed agreed, 1 on a disagreement, 77 when a program
or Wine is missing.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

# What cannot agree, each with its reason; nothing else is normalised. The
# same list is the README's table.
CANNOT_AGREE = [
    ("link", "Wine shows a host's symbolic link to a folder or a file as a plain entry; "
             "the Linux reader lists a link and never enters it"),
    ("bad-name", "Windows refuses names holding ? * < > \" |: Wine lists such an entry in characters of "
                 "its own and cannot reach it by its name; a Linux folder may hold them"),
    ("volatile-key", "keys Wine makes at each start and never writes to the hive files "
                     "(HKLM\\Hardware, HKLM\\System\\MountedDevices, HKCU\\Software\\Wine\\Fonts\\Cache, "
                     "HKCU\\Software\\Wine\\Temporary System Parameters), and Wine's Perflib\\009 pseudo key; "
                     "a key above one of them, whose deletion would take them along"),
]
# Keys that live only in wineserver's memory: made by wineboot or by each
# start (hardware, devices, font cache) and not saved to the hive files, and
# Wine's pseudo key of performance counters' names. A key above one of them
# differs too: deleting it would delete them.
VOLATILE_KEYS = [
    "HKEY_LOCAL_MACHINE\\Hardware",
    "HKEY_LOCAL_MACHINE\\System\\MountedDevices",
    "HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Cache",
    "HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters",
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009",
]
BAD_CHARS = '?*<>"|'

# The roots of a world on drive C: the host folder below drive_c and the
# spellings a plug-in may use for it.
def roots(user):
    return [
        ("KW", ["C:\\KW", "c:\\kw", "%BOOTDRIVE%\\KW", "%SystemDrive%\\KW"]),
        ("users/%s/AppData/Roaming/KW" % user, ["%APPDATA%\\KW", "%appdata%\\KW",
                                               "C:\\users\\%USERNAME%\\AppData\\Roaming\\KW"]),
        ("users/%s/AppData/Local/KW" % user, ["%LOCALAPPDATA%\\KW", "%USERPROFILE%\\AppData\\Local\\KW"]),
        ("ProgramData/KW", ["%COMMONAPPDATA%\\KW", "%ProgramData%\\KW", "%ALLUSERSPROFILE%\\KW"]),
        ("Program Files/KW", ["%PROGRAMFILES%\\KW", "%ProgramFiles%\\KW", "%PATH%"]),
        ("windows/KW", ["%WINDIR%\\KW", "%WINDOWS%\\KW", "%SystemRoot%\\KW"]),
    ]

NAME_PARTS = ["a", "b", "Log", "cache", "Sub", "Data", "x y", "Ünï", "é", "ß", "ẞ", "İ", "ı", "ǅ",
              "\u212a", "ა", "Ꭰ", "𐐀", "~1", "[x]", "{y}", "#", "$", "&", "'", ",", ";", "=", "+", "!",
              "@", "%", "^", "(1)", "..", "é\u0301", "日本", "..a", " "]
EXTENSIONS = ["", ".log", ".tmp", ".txt", ".LOG", ".ini", ".dat", ".bak", ".dll", ".exe", ".a.b", "."]
# Names that Windows' path rules treat specially.
SPECIAL_NAMES = ["CON", "con.txt", "NUL", "AUX.log", "COM1", "LPT1.tmp", "CONIN$", "trail.", "blank ",
                 " lead", "dots..", "a.b.", "Sub", "SUB"]


def odd_name(rng):
    roll = rng.random()
    if roll < 0.08:
        return rng.choice(SPECIAL_NAMES)
    if roll < 0.11:
        return rng.choice(["q?", "st*r", "a<b", "c>d", 'q"t', "p|p"]) + rng.choice(EXTENSIONS)
    if roll < 0.13:
        return "L" * rng.choice([100, 200, 250]) + ".log"
    parts = rng.sample(NAME_PARTS, rng.randint(1, 2))
    name = "".join(parts).strip() or "n"
    if name in (".", ".."):
        name = "n" + name
    return name + rng.choice(EXTENSIONS)


def vary_case(rng, text):
    roll = rng.random()
    if roll < 0.5:
        return text
    if roll < 0.7:
        return text.upper()
    if roll < 0.85:
        return text.lower()
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


# ---------------------------------------------------------------- the world

class World:
    """Entries, each a tuple; a file or value brings its folders or keys."""

    def __init__(self, entries, user):
        self.entries = list(entries)
        self.user = user

    def with_entries(self, entries):
        return World(entries, self.user)

    def has_registry(self):
        return any(e[0] in ("key", "value", "env") for e in self.entries)


REG_ROOTS = [("HKEY_CURRENT_USER", "Software\\KW"), ("HKEY_LOCAL_MACHINE", "Software\\KW"),
             ("HKEY_USERS", ".Default\\Software\\KW"), ("HKEY_CLASSES_ROOT", "KWClass"),
             ("HKEY_CURRENT_USER", "Software\\Classes\\KWClass")]
KEY_PARTS = ["Recent", "Options", "tmp1", "tmp2", "Tmp10", "Ünï", "Café", "ß", "ẞ", "\u212aelvin", "K",
             "x y", "a.b", "dots.", "long" * 20, "Sub", "SUB", "İ", "ǅ", "ა", "Ꭰ", "𐐀", "url", "MRU"]
VALUE_NAMES = ["", "Last", "url1", "url2", "URL10", "Café", "CAFÉ", "x y", "a=b", "q\"t", "back\\slash",
               "Count", "ß", "ẞ", "ı", "\u212a", "File1", "file2", "v" * 300, "MRUList", ",", "a,b"]


def make_world(rng, user):
    entries = []
    host_roots = [r[0] for r in roots(user)]
    folders = []
    for root in rng.sample(host_roots, rng.randint(1, 3)):
        folders.append(root)
        entries.append(("dir", root))
    for _ in range(rng.randint(3, 12)):
        parent = rng.choice(folders)
        if parent.count("/") > 8:
            continue
        path = parent + "/" + odd_name(rng)
        if rng.random() < 0.15:
            path = parent + "/" + rng.choice(["Sub", "SUB", "sub"])
        if path not in folders:
            folders.append(path)
            entries.append(("dir", path))
    for _ in range(rng.randint(4, 20)):
        parent = rng.choice(folders)
        name = odd_name(rng)
        path = parent + "/" + name
        if path in folders:
            continue
        size = rng.choice([0, 1, 5, 1023, 1024, 1025, 3000, 65536])
        if rng.random() < 0.02:
            size = 5 * 1024 ** 3  # sparse, over 4 GB
        entries.append(("file", path, size))
    for _ in range(rng.randint(0, 3)):
        parent = rng.choice(folders)
        path = parent + "/" + rng.choice(["app.ini", "Set tings.ini", "é.ini", "CON.ini", "a.ini.", "x.INI"])
        sections = []
        for s in range(rng.randint(0, 4)):
            keys = [(rng.choice(["File1", "file2", "Size", "ß", "Ünï", "k", " sp ", "a=b"]),
                     rng.choice(["", "1", "x y", "ü"])) for _ in range(rng.randint(0, 3))]
            sections.append((rng.choice(["Recent", "RECENT", "Options", "Ünï", " Sp ", "a]b", "ß", "ẞ"]), keys))
        entries.append(("ini", path, sections, rng.choice(["\r\n", "\n"])))
    if rng.random() < 0.25:
        target = rng.choice(folders)
        parent = rng.choice(folders)
        entries.append(("link", parent + "/lnk" + str(rng.randint(0, 9)), target))
    if rng.random() < 0.15:
        files = [e for e in entries if e[0] == "file"]
        if files:
            entries.append(("link", rng.choice(folders) + "/flink.log", rng.choice(files)[1]))

    keys = []
    for root, base in rng.sample(REG_ROOTS, rng.randint(1, 3)):
        keys.append((root, base))
        entries.append(("key", root, base))
    for _ in range(rng.randint(2, 10)):
        root, parent = rng.choice(keys)
        path = parent + "\\" + rng.choice(KEY_PARTS)
        if (root, path) not in keys:
            keys.append((root, path))
            entries.append(("key", root, path))
    for _ in range(rng.randint(2, 14)):
        root, path = rng.choice(keys)
        vtype = rng.choice(["sz", "sz", "dword", "hex", "expand", "multi", "qword", "none"])
        data = rng.choice(["", "x", "C:\\KW", "%SystemDrive%\\KW", "ü" * 3, "z" * 600])
        name = rng.choice(VALUE_NAMES)
        # Some through reg add, which a batch file runs: plain names and data only.
        tool = "reg" if rng.random() < 0.4 and vtype in REG_ADD_TYPES and re.fullmatch(r"[A-Za-z0-9 _.]*", name) \
            and re.fullmatch(r"[A-Za-z0-9 _.\\]+", path) and re.fullmatch(r"[A-Za-z0-9 :\\.]*", data) else "regedit"
        entries.append(("value", root, path, name, vtype, data, tool))
    for _ in range(rng.randint(0, 3)):
        name = rng.choice(["KWVAR", "kwé", "KWÉ", "KW_DIR", "Kw.Sub", "KW(x)", "KWLONG"])
        win_folder = rng.choice(folders)
        target = win_path(win_folder, user)
        value = rng.choice([target, target.replace("C:", "%SystemDrive%"), target + "\\", "",
                            "%KWVAR%\\Sub", "C:\\KW\\" + "L" * 250])
        entries.append(("env", name, value, rng.choice(["sz", "expand"])))
    return World(entries, user)


def win_path(host_rel, user):
    return "C:\\" + host_rel.replace("/", "\\")


# A .reg file: UTF-16 with a byte order mark, as regedit exports.
def reg_text(world):
    lines = ["Windows Registry Editor Version 5.00", ""]
    by_key = {}
    order = []

    def key(root, path):
        k = (root, path)
        if k not in by_key:
            by_key[k] = []
            order.append(k)
        return by_key[k]

    for e in world.entries:
        if e[0] == "key":
            key(e[1], e[2])
        elif e[0] == "value" and e[6] == "regedit":
            key(e[1], e[2]).append(value_line(e[3], e[4], e[5]))
        elif e[0] == "env":
            name, value, vtype = e[1], e[2], e[3]
            key("HKEY_CURRENT_USER", "Environment").append(value_line(name, vtype, value))
    for root, path in order:
        lines.append("[%s\\%s]" % (root, path))
        lines.extend(by_key[(root, path)])
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


REG_ADD_TYPES = {"sz": "REG_SZ", "expand": "REG_EXPAND_SZ", "dword": "REG_DWORD", "multi": "REG_MULTI_SZ"}
REG_ADD_ROOTS = {"HKEY_CURRENT_USER": "HKCU", "HKEY_LOCAL_MACHINE": "HKLM", "HKEY_USERS": "HKU",
                 "HKEY_CLASSES_ROOT": "HKCR"}


def world_batch(world):
    """The batch file that imports a world's registry: regedit, then reg add."""
    lines = ["@echo off", "regedit /S world.reg"]
    for e in world.entries:
        if e[0] == "value" and e[6] == "reg":
            root, path, name, vtype, data = e[1:6]
            value = "/ve" if name == "" else '/v "%s"' % name
            if vtype == "dword":
                data = str(len(data) * 7)
            lines.append('reg add "%s\\%s" %s /t %s /d "%s" /f >nul' % (
                REG_ADD_ROOTS[root], path, value, REG_ADD_TYPES[vtype], data))
    return "\r\n".join(lines) + "\r\n"


def reg_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def hex_bytes(data):
    return ",".join("%02x" % b for b in data)


def value_line(name, vtype, data):
    head = "@" if name == "" else reg_quote(name)
    if vtype == "sz":
        return head + "=" + reg_quote(data)
    if vtype == "dword":
        return head + "=dword:%08x" % (len(data) * 7)
    if vtype == "qword":
        return head + "=hex(b):" + hex_bytes((len(data) * 11).to_bytes(8, "little"))
    if vtype == "hex":
        return head + "=hex:" + hex_bytes(data.encode("utf-8")[:40])
    if vtype == "none":
        return head + "=hex(0):"
    if vtype == "expand":
        return head + "=hex(2):" + hex_bytes((data + "\0").encode("utf-16-le"))
    return head + "=hex(7):" + hex_bytes((data + "\0" + data + "\0\0").encode("utf-16-le"))


def ini_text(sections, eol):
    out = []
    for name, keys in sections:
        out.append("[%s]" % name)
        out.extend("%s=%s" % kv for kv in keys)
    return eol.join(out) + eol


# ---------------------------------------------------------------- plug-ins

def folder_spellings(host_rel, user):
    """The ways a plug-in may name a host folder below drive_c."""
    spellings = [win_path(host_rel, user)]
    for root, names in roots(user):
        if host_rel == root or host_rel.startswith(root + "/"):
            rest = host_rel[len(root):].replace("/", "\\")
            spellings.extend(n + rest for n in names)
    return spellings


def make_plugin(rng, world, index):
    user = world.user
    folders = [e[1] for e in world.entries if e[0] == "dir"] or ["KW"]
    files = [e[1] for e in world.entries if e[0] in ("file", "link")]
    inis = [e for e in world.entries if e[0] == "ini"]
    keys = [(e[1], e[2]) for e in world.entries if e[0] == "key"] or [("HKEY_CURRENT_USER", "Software\\KW")]
    values = [e for e in world.entries if e[0] == "value"]
    env = [e[1] for e in world.entries if e[0] == "env"]

    def spell_folder():
        if env and rng.random() < 0.15:
            return "%" + vary_case(rng, rng.choice(env)) + "%" + rng.choice(["", "\\Sub", "\\a"])
        folder = rng.choice(folders + ["KW/Missing", "KW"])
        text = rng.choice(folder_spellings(folder, user))
        if rng.random() < 0.3:
            text = vary_case(rng, text)
        if rng.random() < 0.05:
            text = rng.choice(["\\\\?\\", "\\\\.\\", "\\", ""]) + text.replace("C:\\", "", 1) \
                if rng.random() < 0.5 else text + rng.choice(["\\", "\\.", "\\..\\KW", " ", "."])
        return text

    def pattern():
        pats = []
        for _ in range(rng.choice([1, 1, 1, 2, 3])):
            roll = rng.random()
            if roll < 0.3 and files:
                name = rng.choice(files).rsplit("/", 1)[1]
                pats.append(vary_case(rng, name) if rng.random() < 0.3 else name)
            elif roll < 0.5:
                pats.append(rng.choice(["*.*", "*", "*.log", "*.LOG", "*.tmp", "*.", "*.d?t", "?.log", "a*",
                                        "*ü*", "*.ini", "*.dll", "*.exe", "L*.log", "*.*.*", "??*"]))
            else:
                pats.append(rng.choice(["*.log", "*.*", "*.txt", "x y*", "*ß*"]))
        return "|".join(pats)

    def disk_action():
        roll = rng.random()
        if roll < 0.55:
            text = spell_folder() + "\\" + pattern()
            if rng.random() < 0.25:
                text += " /X:" + pattern()
            for switch, p in (("/S", 0.5), ("/R", 0.15), ("/C", 0.3)):
                if rng.random() < p:
                    text += " " + switch
            return text
        if roll < 0.8:
            return spell_folder() + " /E" + (" /R" if rng.random() < 0.3 else "")
        if inis and rng.random() < 0.9:
            ini = rng.choice(inis)
            host_rel, sections = ini[1], ini[2]
            folder, name = host_rel.rsplit("/", 1)
            path = rng.choice(folder_spellings(folder, user)) + "\\" + vary_case(rng, name)
        else:
            path, sections = rng.choice(folder_spellings(rng.choice(folders), user)) + "\\none.ini", []
        section = vary_case(rng, rng.choice(sections)[0]) if sections and rng.random() < 0.8 else "Missing"
        text = "INIFILE=" + path + "|" + section
        if rng.random() < 0.5:
            all_keys = [k for _, ks in sections for k, _ in ks] or ["k"]
            text += "|" + vary_case(rng, rng.choice(all_keys + ["NoKey"]))
        return text

    def reg_action():
        root, path = rng.choice(keys)
        if rng.random() < 0.04:
            root, path = "HKEY_LOCAL_MACHINE", rng.choice(
                ["Hardware\\Description\\System", "System\\MountedDevices",
                 "Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib"])
            if rng.random() < 0.2:
                root, path = "HKEY_CURRENT_USER", "Software\\Wine\\Fonts\\Cache"
        if rng.random() < 0.1:
            path = path.rsplit("\\", 1)[0] + "\\Missing"
        if rng.random() < 0.3:
            path = vary_case(rng, path)
        if rng.random() < 0.1:
            root = vary_case(rng, root)
        if rng.random() < 0.04:
            path = rng.choice([path + "\\", path.replace("\\", "\\\\", 1), "\\" + path, path + " "])
        verb = rng.choice(["DELVAL", "DELVAL", "DELKEY", "DELLIST", "DELKLIST", "EMPTYKEY"])
        text = verb + "=" + root + "\\" + path
        if verb == "DELVAL":
            here = [v[3] for v in values if v[1] == root and v[2].lower() == path.lower()]
            name = rng.choice(here + ["Missing"]) if here and rng.random() < 0.85 else rng.choice(VALUE_NAMES)
            text += "," + vary_case(rng, name)
        elif verb == "DELLIST":
            text += "," + rng.choice(["url", "URL", "", "File", "v", "Ca", "ß", "M"])
        elif verb == "DELKLIST":
            text += "," + rng.choice(["tmp", "TMP", "", "Sub", "u", "long", "K"])
        return text

    reg = [reg_action() for _ in range(rng.randint(0, 5))]
    disk = [disk_action() for _ in range(rng.randint(1, 8))]
    settings = [("Description", "random %d" % index), ("Provider", "agreement"), ("Version", "1")]
    if rng.random() < 0.3:
        settings.append(("PATH", rng.choice(["%ProgramFiles%\\KW", "C:\\KW|%ProgramFiles%\\KW", "kw.exe",
                                              "C:\\Missing|C:\\KW"])))
    return Plugin(settings, reg, disk, groups(rng, len(reg)), groups(rng, len(disk)))


def groups(rng, count):
    """Group lines: every action in a switched-on group, now and then one off."""
    if count == 0:
        return []
    members = list(range(count))
    lines = []
    while members:
        take = members[:rng.randint(1, len(members))]
        members = members[len(take):]
        flag = "0" if rng.random() < 0.1 else rng.choice(["1", " 1 ", "2"])
        lines.append(("G%d" % len(lines), flag, ",".join(str(m) for m in take)))
    return lines


class Plugin:
    def __init__(self, settings, reg, disk, reg_groups, disk_groups):
        self.settings, self.reg, self.disk = settings, reg, disk
        self.reg_groups, self.disk_groups = reg_groups, disk_groups

    def text(self):
        out = ["[Settings]"] + ["%s=%s" % kv for kv in self.settings]
        for section, group_lines in (("REG_OPTION", self.reg_groups), ("DISK_OPTION", self.disk_groups)):
            if group_lines:
                out.append("[%s]" % section)
                out.extend("%d=%s<%s>%s" % (i, *g) for i, g in enumerate(group_lines))
        for section, actions in (("REGISTRY", self.reg), ("DISK", self.disk)):
            if actions:
                out.append("[%s]" % section)
                out.extend("%d=%s" % (i, a) for i, a in enumerate(actions))
        return "\r\n".join(out) + "\r\n"

    def actions(self):
        return [("reg", a) for a in self.reg] + [("disk", a) for a in self.disk]

    @staticmethod
    def of_actions(settings, actions):
        reg = [a for kind, a in actions if kind == "reg"]
        disk = [a for kind, a in actions if kind == "disk"]
        return Plugin(settings, reg, disk,
                      [("G", "1", ",".join(map(str, range(len(reg)))))] if reg else [],
                      [("G", "1", ",".join(map(str, range(len(disk)))))] if disk else [])


# ---------------------------------------------------------------- running

class Prefix:
    """One Wine prefix, reset to its fresh state before each world."""

    def __init__(self, work):
        self.work = work
        self.path = os.path.join(work, "prefix")
        self.pristine = os.path.join(work, "pristine")

    def env(self):
        return {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.path + ".home", "WINEPREFIX": self.path,
                "WINEDEBUG": "-all", "LANG": "C.UTF-8", "WINEDLLOVERRIDES": "mscoree,mshtml="}

    def run(self, args, cwd=None, timeout=600):
        return subprocess.run(args, env=self.env(), cwd=cwd, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def build(self):
        r = subprocess.run(["sh", os.path.join(SOURCE, "tests/wine/make_prefix.sh"), self.path],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0 or not os.path.isdir(self.path):
            sys.stdout.write(r.stdout.decode(errors="replace"))
            return False
        os.makedirs(self.pristine, exist_ok=True)
        for hive in ("system.reg", "user.reg", "userdef.reg"):
            shutil.copy2(os.path.join(self.path, hive), self.pristine)
        users = [u for u in os.listdir(os.path.join(self.path, "drive_c/users")) if u != "Public"]
        self.user = users[0]
        return True

    def wait(self):
        self.run(["wineserver", "-w"])

    def reset(self, world):
        for hive in ("system.reg", "user.reg", "userdef.reg"):
            shutil.copy2(os.path.join(self.pristine, hive), self.path)
        c = os.path.join(self.path, "drive_c")
        for root, _ in roots(self.user):
            full = os.path.join(c, root)
            if os.path.lexists(full):
                shutil.rmtree(full)
        for e in world.entries:
            full = os.path.join(c, e[1]) if e[0] in ("dir", "file", "ini", "link") else None
            if e[0] == "dir":
                os.makedirs(full, exist_ok=True)
            elif e[0] in ("file", "ini"):
                os.makedirs(os.path.dirname(full), exist_ok=True)
                if os.path.isdir(full) and not os.path.islink(full):
                    continue
                if os.path.lexists(full):
                    os.remove(full)
                with open(full, "wb") as f:
                    if e[0] == "ini":
                        f.write(ini_text(e[2], e[3]).encode("utf-8"))
                    elif e[2] > 10 ** 8:
                        f.truncate(e[2])
                    else:
                        f.write(b"k" * e[2])
            elif e[0] == "link":
                os.makedirs(os.path.dirname(full), exist_ok=True)
                if not os.path.lexists(full):
                    os.symlink(os.path.relpath(os.path.join(c, e[2]), os.path.dirname(full)), full)
        if world.has_registry():
            with open(os.path.join(self.work, "world.reg"), "wb") as f:
                f.write(b"\xff\xfe" + reg_text(world).encode("utf-16-le"))
            with open(os.path.join(self.work, "world.bat"), "wb") as f:
                f.write(world_batch(world).encode("ascii"))
            self.run(["wine", "cmd", "/c", "world.bat"], cwd=self.work)
            self.wait()


def windows_path_of_host(path):
    return "Z:" + path.replace("/", "\\")


def run_plugins(prefix, linux_cli, windows_cli, plugins, tag):
    """Both logs of each plug-in: [(linux_log, windows_log, statuses)]."""
    folder = os.path.join(prefix.work, tag)
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    batch = ["@echo off"]
    for i, plugin in enumerate(plugins):
        with open(os.path.join(folder, "p%d.cln" % i), "wb") as f:
            f.write(plugin.text().encode("utf-8"))
        batch.append('"%s" test p%d.cln >p%d.windows.log 2>p%d.windows.err' % (
            windows_path_of_host(os.path.abspath(windows_cli)), i, i, i))
        batch.append("echo %%ERRORLEVEL%% >p%d.windows.rc" % i)
    with open(os.path.join(folder, "run.bat"), "wb") as f:
        f.write("\r\n".join(batch).encode("utf-8") + b"\r\n")
    prefix.run(["wine", "cmd", "/c", "run.bat"], cwd=folder)
    prefix.wait()
    results = []
    for i in range(len(plugins)):
        r = prefix.run([linux_cli, "test", "--prefix", prefix.path, "p%d.cln" % i], cwd=folder)
        windows = read(os.path.join(folder, "p%d.windows.log" % i))
        rc = read(os.path.join(folder, "p%d.windows.rc" % i)).strip()
        results.append((r.stdout.decode("utf-8", errors="replace"), windows, (r.returncode, rc),
                        r.stderr.decode(errors="replace") + read(os.path.join(folder, "p%d.windows.err" % i))))
    return results


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")
    except OSError:
        return ""


# ---------------------------------------------------------------- comparing

def blocks(log):
    """The log as (heading, sorted entries) blocks, without the "Testing:" line."""
    out, heading, lines = [], None, []
    for line in log.replace("\r\n", "\n").split("\n"):
        if line.startswith("Testing: "):
            continue
        if line.startswith("["):
            out.append((heading, sorted(lines)))
            heading, lines = line, []
        else:
            lines.append(line)
    out.append((heading, sorted(lines)))
    return out


def excused_paths(world):
    """Windows paths below which a line may differ, and the reason's tag."""
    out = [(k, "volatile-key") for k in VOLATILE_KEYS]
    for e in world.entries:
        if e[0] == "link":
            out.append((win_path(e[1], world.user), "link"))
        elif e[0] in ("dir", "file", "ini") and any(c in e[1].rsplit("/", 1)[-1] for c in BAD_CHARS):
            out.append((win_path(e[1], world.user), "bad-name"))
    return out


# Wine stands in for the characters Windows refuses with these.
WINE_STAND_INS = re.compile("[\uf000-\uf0ff]")


def line_path(line):
    text = line.strip()
    for label in ("Deleted File: ", "Deleted Folder: ", "Deleted Folder If Empty: ", "Deleted Empty Folder: ",
                  "Deleted Ini Section: ", "Deleted Ini Key: ", "Deleted Value: ", "Deleted Key: ",
                  "Error: Unable to access "):
        if text.startswith(label):
            return text[len(label):]
    return None


def excuse(line, excused):
    path = line_path(line)
    if path is None:
        return None
    folded = path.casefold()
    if WINE_STAND_INS.search(path):
        return "bad-name"
    key_line = line.strip().startswith("Deleted Key: ")
    for prefix, tag in excused:
        p = prefix.casefold()
        if tag == "volatile-key" and key_line and p.startswith(folded + "\\"):
            return tag
        if folded == p.rstrip("\\") or folded.startswith(p if p.endswith("\\") else p + "\\") \
                or folded.startswith(p + ","):
            return tag
    return None


def compare(linux, windows, world, tags=None):
    """None when the logs agree (up to CANNOT_AGREE), else the differing lines.
    The tags of the differences let through are added to tags."""
    a, b = blocks(linux), blocks(windows)
    if a == b:
        return None
    excused = excused_paths(world)
    if len(a) != len(b) or any(x[0] != y[0] for x, y in zip(a, b)):
        return ["the actions differ"] + diff_lines(a, b)
    differing, used = [], False
    for (heading, la), (_, lb) in zip(a, b):
        if heading == "[Results]":
            continue
        only_a = multiset_minus(la, lb)
        only_b = multiset_minus(lb, la)
        for side, lines in (("-", only_a), ("+", only_b)):
            for line in lines:
                tag = excuse(line, excused)
                if tag:
                    used = True
                    if tags is not None:
                        tags.add(tag)
                else:
                    differing.append("%s %s %s" % (side, heading, line))
    # The totals count the lines: they may differ only with an excused line.
    if not used and a[-1] != b[-1]:
        differing.append("totals: %s / %s" % (a[-1][1], b[-1][1]))
    return differing or None


def multiset_minus(x, y):
    rest = list(y)
    out = []
    for item in x:
        if item in rest:
            rest.remove(item)
        else:
            out.append(item)
    return out


def diff_lines(a, b):
    return ["- %s %s" % (h, l) for h, ls in a for l in ls] + ["+ %s %s" % (h, l) for h, ls in b for l in ls]


# ---------------------------------------------------------------- minimising

def ddmin(items, fails, budget):
    """Delta debugging: a small sublist of items for which fails() holds."""
    n = 2
    while len(items) >= 2 and budget[0] > 0:
        chunk = max(1, len(items) // n)
        subsets = [items[i:i + chunk] for i in range(0, len(items), chunk)]
        reduced = False
        for i in range(len(subsets)):
            complement = [x for j, s in enumerate(subsets) if j != i for x in s]
            for candidate in ([subsets[i], complement] if n > 2 else [subsets[i]]):
                if budget[0] <= 0:
                    return items
                budget[0] -= 1
                if fails(candidate):
                    items, n, reduced = candidate, max(n - 1, 2) if candidate is complement else 2, True
                    break
            if reduced:
                break
        if not reduced:
            if n >= len(items):
                break
            n = min(len(items), n * 2)
    return items


def minimise(prefix, clis, world, plugin, budget_trials):
    budget = [budget_trials]

    def disagrees(w, p):
        prefix.reset(w)
        linux, windows, status, _ = run_plugins(prefix, *clis, [p], "minimise")[0]
        return status != (0, "0") or compare(linux, windows, w) is not None

    settings = plugin.settings
    actions = plugin.actions()
    actions = ddmin(actions, lambda acts: disagrees(world, Plugin.of_actions(settings, acts)), budget)
    small = Plugin.of_actions(settings, actions)
    # Entries that the actions cannot see go first, in one trial.
    related = [e for e in world.entries if relevant(e, actions)]
    if len(related) < len(world.entries) and budget[0] > 0:
        budget[0] -= 1
        if disagrees(world.with_entries(related), small):
            world = world.with_entries(related)
    entries = ddmin(world.entries, lambda es: disagrees(world.with_entries(es), small), budget)
    world = world.with_entries(entries)
    # Then each action's text: one pattern of several, fewer switches.
    actions = list(small.actions())
    for i, (kind, text) in enumerate(actions):
        for shorter in simpler(text):
            if budget[0] <= 0:
                break
            budget[0] -= 1
            trial = actions[:i] + [(kind, shorter)] + actions[i + 1:]
            if disagrees(world, Plugin.of_actions(settings, trial)):
                actions, text = trial, shorter
    return world, Plugin.of_actions(settings, actions)


def simpler(text):
    """Shorter forms of a file/folder action: one switch or one pattern less."""
    out = []
    for switch in (" /S", " /R", " /C"):
        if switch in text:
            out.append(text.replace(switch, ""))
    exclusion = re.search(r" /X:\S*", text)
    if exclusion:
        out.append(text.replace(exclusion.group(0), ""))
    head, sep, tail = text.rpartition("\\")
    if sep and "|" in tail and not text.upper().startswith("INIFILE"):
        pattern, blank, switches = tail.partition(" ")
        for alternative in pattern.split("|"):
            out.append(head + sep + alternative + blank + switches)
    return out


def relevant(entry, actions):
    kinds = {k for k, _ in actions}
    text = " ".join(a for _, a in actions)
    if entry[0] in ("key", "value"):
        return "reg" in kinds or "%" in text
    if entry[0] == "env":
        return "%" in text
    return "disk" in kinds


# ---------------------------------------------------------------- the script

def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def printf_lines(text, target):
    """A printf that writes text's lines with their line ends."""
    eol = "\r\n" if "\r\n" in text else "\n"
    lines = text[:-len(eol)].split(eol) if text.endswith(eol) else text.split(eol)
    fmt = "%s\\r\\n" if eol == "\r\n" else "%s\\n"
    return "printf '%s' \\\n  %s >%s" % (fmt, " \\\n  ".join(shell_quote(l) for l in lines), target)


def repro_script(world, plugin, seed):
    out = ["#!/bin/sh",
           "# Seed %d: a world and a plug-in on which the two readers disagree." % seed,
           "#   sh THIS LINUX_CLI WINDOWS_CLI WORK_DIR",
           "set -eu", "linux_cli=$1 windows_cli=$2 work=$3", "rm -rf \"$work\"; mkdir -p \"$work\"",
           "sh %s \"$work/prefix\" >/dev/null" % shell_quote(os.path.join(SOURCE, "tests/wine/make_prefix.sh")),
           "run() { env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=\"$work/prefix.home\" WINEPREFIX=\"$work/prefix\" "
           "WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES=mscoree,mshtml= \"$@\"; }",
           "c=$work/prefix/drive_c"]
    for e in world.entries:
        if e[0] == "dir":
            out.append("mkdir -p \"$c\"/%s" % shell_quote(e[1]))
        elif e[0] == "file":
            out.append("mkdir -p \"$(dirname \"$c\"/%s)\"" % shell_quote(e[1]))
            if e[2] > 10 ** 8:
                out.append("truncate -s %d \"$c\"/%s" % (e[2], shell_quote(e[1])))
            else:
                out.append("head -c %d /dev/zero | tr '\\0' k >\"$c\"/%s" % (e[2], shell_quote(e[1])))
        elif e[0] == "ini":
            out.append("mkdir -p \"$(dirname \"$c\"/%s)\"" % shell_quote(e[1]))
            out.append(printf_lines(ini_text(e[2], e[3]), "\"$c\"/" + shell_quote(e[1])))
        elif e[0] == "link":
            out.append("mkdir -p \"$(dirname \"$c\"/%s)\"" % shell_quote(e[1]))
            out.append("ln -s \"$c\"/%s \"$c\"/%s" % (shell_quote(e[2]), shell_quote(e[1])))
    if world.has_registry():
        out.append(printf_lines(reg_text(world), "\"$work/world.reg.txt\""))
        out.append("iconv -f UTF-8 -t UTF-16LE \"$work/world.reg.txt\" | { printf '\\377\\376'; cat; } >\"$work/world.reg\"")
        out.append(printf_lines(world_batch(world), "\"$work/world.bat\""))
        out.append("(cd \"$work\" && run wine cmd /c world.bat); run wineserver -w")
    out.append(printf_lines(plugin.text(), "\"$work/p.cln\""))
    out.append("run \"$linux_cli\" test --prefix \"$work/prefix\" \"$work/p.cln\" >\"$work/linux.log\" || true")
    out.append("(cd \"$work\" && run wine \"$windows_cli\" test p.cln >windows.log) || true")
    out.append("run wineserver -w")
    # The "Testing:" line names the plug-in by each side's own path.
    out.append("for side in linux windows; do grep -v '^Testing: ' \"$work/$side.log\" >\"$work/$side.cmp\" || true; done")
    out.append("diff \"$work/linux.cmp\" \"$work/windows.cmp\"")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- main

def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            seeds.extend(range(int(lo), int(hi) + 1))
        else:
            seeds.append(int(part))
    return seeds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("linux_cli")
    parser.add_argument("windows_cli")
    parser.add_argument("work")
    parser.add_argument("--seeds", default="1-12", help="seeds, such as 1-12 or 5,9")
    parser.add_argument("--plugins", type=int, default=8, help="plug-ins per world")
    parser.add_argument("--minimise", type=int, default=2, help="disagreements to minimise")
    parser.add_argument("--trials", type=int, default=40, help="runs each minimising may take")
    args = parser.parse_args()
    for tool in (args.linux_cli, args.windows_cli):
        if not os.path.isfile(tool):
            print("agreement: %s is not built: skipped" % tool)
            return 77
    if not shutil.which("wine"):
        print("agreement: wine is not installed: skipped")
        return 77
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)
    prefix = Prefix(os.path.abspath(args.work))
    if not prefix.build():
        print("agreement: no prefix")
        return 1
    clis = (os.path.abspath(args.linux_cli), os.path.abspath(args.windows_cli))
    failures, plugins_run, documented = [], 0, {}
    started = time.time()
    for seed in parse_seeds(args.seeds):
        rng = random.Random(seed)
        world = make_world(rng, prefix.user)
        plugins = [make_plugin(rng, world, i) for i in range(args.plugins)]
        prefix.reset(world)
        results = run_plugins(prefix, *clis, plugins, "seed%d" % seed)
        for i, (linux, windows, status, err) in enumerate(results):
            plugins_run += 1
            if status != (0, "0"):
                failures.append((seed, i, world, plugins[i], ["exit status %s on Linux, %s on Windows" % status, err]))
                continue
            tags = set()
            differing = compare(linux, windows, world, tags)
            if differing:
                failures.append((seed, i, world, plugins[i], differing))
            for tag in tags:
                documented[tag] = documented.get(tag, 0) + 1
        print("agreement: seed %d: %d plug-ins, %d disagree" % (
            seed, len(plugins), sum(1 for f in failures if f[0] == seed)), flush=True)
    print("agreement: %d plug-ins in %.0f s, %d disagree; differences that cannot agree: %s" % (
        plugins_run, time.time() - started, len(failures),
        ", ".join("%s in %d" % kv for kv in sorted(documented.items())) or "none"))
    for n, (seed, i, world, plugin, differing) in enumerate(failures):
        print("\nagreement: seed %d, plug-in %d disagrees (- Linux, + Windows):" % (seed, i))
        for line in differing[:20]:
            print("  " + line)
        if n < args.minimise:
            small_world, small_plugin = minimise(prefix, clis, world, plugin, args.trials)
            script = repro_script(small_world, small_plugin, seed)
            name = os.path.join(args.work, "disagreement-%d-%d.sh" % (seed, i))
            with open(name, "w") as f:
                f.write(script)
            print("agreement: minimised to %d entries and %d actions, %s:" % (
                len(small_world.entries), len(small_plugin.actions()), name))
            print(script)
    prefix.run(["wineserver", "-k"])
    if failures:
        return 1
    # A prefix is large; kept only when there is something to look at.
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
