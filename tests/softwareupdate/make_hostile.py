#!/usr/bin/env python3
"""Hostile update archives for the extractor tests.

make_hostile.py OUT ABSOLUTE

writes OUT/<case>.zip (python3 zipfile) and OUT/<case>.7z (bsdtar -P
--format 7zip, names rewritten with -s) for every case below. ABSOLUTE is the
absolute entry name of the "absolute" case: a path the test watches.
"""
import os
import stat
import subprocess
import sys
import tempfile
import zipfile

out, absolute = sys.argv[1], sys.argv[2]
LONG_NAME = '/'.join(['y' * 220] * 4 + ['y' * 216])   # 1100 bytes
assert len(LONG_NAME) == 1100

# case: list of (name, kind, value): kind "file" (value: mode, or None for
# 0644), "link" (value: target), "dir".
CASES = {
    'dotdot': [('../evil', 'file', None)],
    'nested_dotdot': [('a/../../evil', 'file', None)],
    'absolute': [(absolute, 'file', None)],
    'control': [('ctl\x01name', 'file', None)],
    'long_element': [('x' * 256, 'file', None)],
    'long_name': [(LONG_NAME, 'file', None)],
    'link_up': [('up', 'link', '../../x')],
    'link_absolute': [('abs', 'link', '/etc')],
    # Each alone stays inside; through the first, the second climbs out.
    'link_chain': [('d/l1', 'link', '..'), ('l2', 'link', 'd/l1/..')],
    'link_then_file': [('a', 'link', 'b'), ('a/f', 'file', None)],
    'special_bits': [('setuid', 'file', 0o4755), ('setgid', 'file', 0o2755), ('sticky', 'file', 0o1644)],
}


def make_zip(path, entries):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, kind, value in entries:
            info = zipfile.ZipInfo(name)
            info.create_system = 3   # Unix: the upper half of the attributes is the mode
            if kind == 'link':
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, value)
            else:
                info.external_attr = (stat.S_IFREG | (value or 0o644)) << 16
                archive.writestr(info, 'hostile\n')


def make_7z(path, entries):
    # Every entry is staged under a plain name n<i> and renamed by -s, so
    # names no file system would hold reach the archive as they are.
    with tempfile.TemporaryDirectory() as stage:
        rewrites, members = [], []
        for i, (name, kind, value) in enumerate(entries):
            staged = 'n%d' % i
            where = os.path.join(stage, staged)
            if kind == 'link':
                os.symlink(value, where)
            else:
                with open(where, 'w') as f:
                    f.write('hostile\n')
                os.chmod(where, value or 0o644)
            rewrites += ['-s', '|^%s$|%s|' % (staged, name)]
            members.append(staged)
        subprocess.run(['bsdtar', '-P', '--format', '7zip', '-cf', path] + rewrites + members,
                       cwd=stage, check=True)


os.makedirs(out, exist_ok=True)
for case, entries in CASES.items():
    make_zip(os.path.join(out, case + '.zip'), entries)
    make_7z(os.path.join(out, case + '.7z'), entries)
