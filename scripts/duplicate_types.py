#!/usr/bin/env python3
"""Lists class, struct, union and enum names defined in more than one file.

Two definitions of one name with external linkage in one program break the one-definition rule:
the linker keeps one copy of their inline members and the other file's objects are read with the
wrong layout. Types inside an anonymous namespace or a function are private to their file and
are left out. Usage: duplicate_types.py [ROOT]; exit status 1 when a name is defined twice.
"""
import pathlib
import re
import sys

FOLDERS = ["common", "loader", "phrasepad", "sim", "tools", "tests", "bench"]
DEFINITION = re.compile(r"\b(class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?"
                        r"([A-Za-z_]\w*)(?!\s*::)\s*(?:final\s*)?(?::[^;{()]*)?\{")
NAMESPACE = re.compile(r"\bnamespace\s*([\w:]*)\s*\{")


def strip(text):
    """Comments, string and character literals blanked, line structure kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def public_types(text):
    """Names of types defined at namespace scope outside anonymous namespaces, with namespace."""
    text = strip(text)
    text = re.sub(r"^\s*#.*$", "", text, flags=re.M)
    found = []
    # A stack of what each open brace is: ('ns', name) for a namespace, ('type',) or ('other',).
    stack = []
    pos = 0
    tokens = re.finditer(r"[{}]", text)
    for tok in tokens:
        if tok.group() == "}":
            if stack:
                stack.pop()
            continue
        head = text[pos:tok.start() + 1]
        pos = tok.end()
        head = head[max(head.rfind(";"), head.rfind("}"), head.rfind("{", 0, len(head) - 1)) + 1:]
        ns = NAMESPACE.search(head)
        if ns and ns.end() == len(head):
            stack.append(("ns", ns.group(1)))
            continue
        d = DEFINITION.search(head)
        at_namespace_scope = all(kind[0] == "ns" for kind in stack)
        anonymous = any(kind == ("ns", "") for kind in stack)
        if d and d.end() == len(head) and not re.search(r"\btemplate\s*<[^>]*>\s*$", head[:d.start()]) \
                and not re.search(r"<\s*>", head):
            if at_namespace_scope and not anonymous:
                scope = "::".join(k[1] for k in stack)
                found.append(f"{scope}::{d.group(2)}" if scope else d.group(2))
            stack.append(("type",))
        else:
            stack.append(("other",))
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    where = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                for name in set(public_types(path.read_text(encoding="utf-8", errors="replace"))):
                    where.setdefault(name, []).append(path.relative_to(root).as_posix())
    clashes = {name: files for name, files in where.items() if len(files) > 1}
    for name in sorted(clashes):
        print(f"{name}: {', '.join(clashes[name])}")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
