#!/usr/bin/env python3
"""Writes cmake/unity_groups.cmake: which files of each target compile together.

Most of a file's compile time goes on the Qt, standard and test framework headers it includes,
so the build compiles a target's files in groups of a few, one compiler run a group. Files in
one group share one translation unit, so two of them must not both define a name of their own
(in an unnamed namespace, `static`, a namespace-scope constant, a macro, a type alias) or bring
other namespaces in with different `using namespace` lines. This script finds those names in
every file and groups only files that share none of them; a file it cannot read safely (one
that #undefs or defines macros used elsewhere, say) is left out and compiles alone, as does
every file added since the list was last written.

Run it again after adding files or when a group stops compiling ("redefinition of ..."):
    scripts/unity_groups.py
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
GROUP_SIZE = 8

# target -> list of folders (relative to the root) whose .cpp files are its own.
LIBRARIES = ['platform', 'paint', 'formats', 'common', 'browse', 'shell', 'editor', 'commands', 'effects',
             'publish', 'viewer']
TARGETS = {name: [(name, True)] for name in LIBRARIES}
for name in LIBRARIES + ['apps']:
    TARGETS['test_' + name] = [('tests/' + name, True)]
TARGETS['tess-paint-tools'] = [('tests/tools/paint_ops', False), ('tests/tools/tess_paint.cpp', False)]
# Files other targets also compile: a group name is a property of the file, so these stay alone.
SHARED = {'tests/formats/module_fixtures.cpp', 'tests/formats/icon_fixtures.cpp', 'tests/formats/picker_fixtures.cpp',
          'tests/formats/pil_pictures.cpp', 'tests/formats/hostile_files.cpp', 'tests/platform/net_loopback.cpp',
          'tests/platform/avi_clips.cpp', 'tests/publish/road_matrix.cpp', 'tests/commands/save_road.cpp'}

KEYWORDS = {'const', 'constexpr', 'static', 'inline', 'struct', 'class', 'enum', 'union', 'typedef', 'using',
            'template', 'typename', 'unsigned', 'signed', 'int', 'long', 'short', 'char', 'bool', 'float', 'double',
            'void', 'auto', 'volatile', 'thread_local', 'extern', 'operator', 'std', 'noexcept', 'override', 'final',
            'namespace', 'decltype', 'sizeof', 'return', 'explicit', 'friend', 'virtual', 'mutable', 'constinit',
            'consteval', 'if', 'for', 'while', 'switch', 'new', 'delete', 'true', 'false', 'nullptr', 'this'}


def strip(text):
    """The code without comments, string and character literals (kept as empty quotes)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
            out.append(' ')
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            i = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""')
        elif c in '"\'':
            if c == "'" and i > 0 and (text[i - 1].isalnum()):  # digit separator 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            out.append(c + c)
        else:
            out.append(c)
            i += 1
    return ''.join(out)


QT_KEYWORDS = re.compile(r'\b(slots|signals|emit|foreach|forever)\b')
_header_cache = {}


def uses_qt_keywords(path, seen=None):
    """Whether the file or a header of ours it includes uses a word that Qt's headers define as a
    macro: after another file of the group has brought Qt in, that word would vanish."""
    seen = set() if seen is None else seen
    if path in seen:
        return False
    seen.add(path)
    if path in _header_cache and len(seen) > 1:
        return _header_cache[path]
    try:
        text = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return False
    code = strip(text)
    # Only the plain libraries, which never see Qt, use these words as names; the window code
    # means the macros.
    plain = os.path.relpath(path, ROOT).split(os.sep)[0] in ('platform', 'paint', 'formats')
    found = plain and bool(QT_KEYWORDS.search(re.sub(r'^\s*#.*$', '', code, flags=re.M)))
    if not found:
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
            for base in (ROOT, os.path.dirname(path)):
                candidate = os.path.join(base, inc)
                if os.path.isfile(candidate):
                    if uses_qt_keywords(candidate, seen):
                        found = True
                    break
            if found:
                break
    _header_cache[path] = found
    return found


def file_scope_names(path):
    """Names with internal linkage or file-wide effect that a file defines, or None when the file
    must compile alone."""
    text = open(path, encoding='utf-8', errors='replace').read()
    names = set()
    # A macro would reach every later file of its group and could change what it means.
    if re.search(r'^\s*#\s*(define|undef)\b', text, re.M) or uses_qt_keywords(path):
        return None
    code = strip(text)
    # An unscoped enumeration's values belong to the scope around it.
    for m in re.finditer(r'\benum\s+(?!class\b|struct\b)(?:\w+\s*)?(?::[^{;]*)?\{([^}]*)\}', code):
        names.update(re.findall(r'(?:^|,)\s*([A-Za-z_]\w*)', m.group(1)))
    code = re.sub(r'^\s*#.*$', '', code, flags=re.M)
    usings = tuple(sorted(re.findall(r'^using\s+namespace\s+([\w:]+)\s*;', code, re.M)))
    # Walk the braces: track which blocks are namespaces (named or not) and collect each
    # statement's head in blocks where a name has internal linkage or could clash.
    stack = []  # 'anon', 'ns', 'other'
    statement = ''
    i = 0
    n = len(code)

    def at_namespace_scope():
        return all(k in ('anon', 'ns') for k in stack)

    def in_anon():
        return 'anon' in stack

    def record(head):
        head = head.strip()
        if not head:
            return
        head = re.sub(r'template\s*<[^{};]*?>\s*', '', head)
        if re.match(r'(namespace\s+\w+\s*=|using\s+namespace\b|extern\b)', head):
            return
        m = re.match(r'using\s+(?:typename\s+)?[\w:]*::(\w+)\s*$', head)
        if m:
            names.add(m.group(1))
            return
        m = re.match(r'using\s+(\w+)\s*=', head)
        if m:
            names.add(m.group(1))
            return
        m = re.match(r'typedef\b.*?(\w+)\s*(\[[^\]]*\])?\s*$', head, re.S)
        if m:
            names.add(m.group(1))
            return
        m = re.match(r'(?:static\s+|inline\s+)*(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)', head)
        if m:
            names.add(m.group(1))
            return
        internal = in_anon() or re.match(r'(static|constexpr|const)\b', head) or re.search(r'\bconstexpr\b', head)
        if not internal:
            return
        # the declared name: the last identifier before '(' '=' '[' '{' or the end
        part = re.split(r'[(=\[{]', head, maxsplit=1)[0]
        ids = [t for t in re.findall(r'[A-Za-z_]\w*', part) if t not in KEYWORDS]
        if ids:
            names.add(ids[-1])

    while i < n:
        c = code[i]
        if c == '{':
            if at_namespace_scope():
                head = statement.strip()
                if re.fullmatch(r'(inline\s+)?namespace', head):
                    stack.append('anon')
                elif re.fullmatch(r'(inline\s+)?namespace\s+[\w:]+', head):
                    stack.append('ns')
                elif re.fullmatch(r'extern\s*"*', head) or head == 'extern ""':
                    stack.append('ns')
                else:
                    record(head)
                    stack.append('other')
            else:
                stack.append('other')
            statement = ''
        elif c == '}':
            if stack:
                stack.pop()
            statement = ''
        elif c == ';':
            if at_namespace_scope():
                record(statement)
            statement = ''
        else:
            if at_namespace_scope():
                statement += c
        i += 1
    names.add(('usings', usings))
    # Every identifier the file uses: a name of another file's own, seen first, would hide the
    # one the file means (an unnamed namespace's function shadows a library function of the
    # same name).
    names.add(('uses', frozenset(re.findall(r'[A-Za-z_]\w*', code))))
    return names


def sources_of(target):
    files = []
    for folder, recursive in TARGETS[target]:
        full = os.path.join(ROOT, folder)
        if os.path.isfile(full):
            files.append(folder)
            continue
        if not os.path.isdir(full):
            continue
        for base, dirs, entries in os.walk(full):
            dirs.sort()
            if not recursive and base != full:
                continue
            for e in sorted(entries):
                if e.endswith('.cpp'):
                    files.append(os.path.relpath(os.path.join(base, e), ROOT))
    return [f for f in files if f not in SHARED]


def groups_for(target):
    scanned = []
    for f in sources_of(target):
        names = file_scope_names(os.path.join(ROOT, f))
        if names is not None:
            scanned.append((f, names))
    groups = []  # [files, names, usings]
    for f, names in scanned:
        usings = next(v for v in names if isinstance(v, tuple) and v[0] == 'usings')
        uses = next(v for v in names if isinstance(v, tuple) and v[0] == 'uses')[1]
        own = {v for v in names if not isinstance(v, tuple)}
        for g in groups:
            # g: files, names of their own, identifiers they use, using lines
            if len(g[0]) < GROUP_SIZE and g[3] == usings and not (g[1] & uses) and not (own & g[2]):
                g[0].append(f)
                g[1] |= own
                g[2] |= uses
                break
        else:
            groups.append([[f], set(own), set(uses), usings])
    return [g[0] for g in groups if len(g[0]) > 1]


def main():
    lines = ['# Written by scripts/unity_groups.py: which files of each target compile together.',
             '# tess_unity_group(<target> <group> <files...>); files not listed compile alone.', '']
    for target in TARGETS:
        for index, files in enumerate(groups_for(target)):
            lines.append('tess_unity_group(%s %d' % (target, index))
            lines.extend('  ' + f for f in files)
            lines.append(')')
    out = os.path.join(ROOT, 'cmake', 'unity_groups.cmake')
    with open(out, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
