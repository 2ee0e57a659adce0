#!/usr/bin/env python3
"""Checks that src/ keeps one helper per small job and grows no local copy of

  - the integer of a field or a value, or 0 (qx::db::intOf in
    platform/db/FieldReaders.h): a function whose body reads a field's or a
    value's integer after a NULL check;
  - the case of letters (platform/os/TextCase.h, one table of letter pairs):
    a Cyrillic letter's code moved by a fixed offset, or Latin a-z moved to
    capitals in a loop of its own;

  - the escaping of text put into XML or HTML (qx::os::XmlEscape in
    platform/os/XmlText.h): a "&lt;", "&gt;" or "&amp;" written by a loop
    of its own;
  - base64 (platform/os/Base64.h): an alphabet table of its own or
    OpenSSL's base64 blocks;
  - regular expressions (qx::os::Pattern in platform/os/Pattern.h, PCRE2
    with a bound on the work of a match): std::regex, which recurses once
    per character and has no such bound, is not used;

and no catch-all block that swallows an exception without a word: an empty
"catch (...) {}" logs what it swallowed (LogSwallowedError) or says in a
comment why nothing can be done.

  scripts/check-helpers.py              check the tree this script lives in
  scripts/check-helpers.py --root DIR   check another tree (same layout)
  scripts/check-helpers.py --self-test  check the checker on planted texts

Exit status 0 when there is no copy, 1 otherwise (each copy is named as
file:line with the helper to call instead).
"""

import argparse
import os
import re
import sys

INT_OF_FIELD = re.compile(
    r"\bint\s+\w+\s*\([^)]*\b(?:DataSet|Field|Value)\s*&[^)]*\)\s*\{\s*"
    r"(?:(?:const\s+)?(?:qx::db::)?Field\s*\*\s*(\w+)\s*=\s*\w+\s*\.\s*findField\s*\([^;]*\)\s*;\s*"
    r"return\s+\1\s*&&\s*!\s*\1\s*->\s*isNull\s*\(\s*\)\s*\?[^:;]*asInteger\s*\(\s*\)[^:;]*:\s*0\s*;"
    r"|return\s+(\w+)\s*\.\s*isNull\s*\(\s*\)\s*\?\s*0\s*:[^;]*\2\s*\.\s*as(?:Int64|Integer)\s*\(\s*\)[^;]*;)"
    r"\s*\}",
    re.S,
)
CYRILLIC_CASE = re.compile(r"0x0?4[0-9A-Fa-f]{2}\b.*(?:return|=)\s*\w+\s*[-+]\s*(?:0x20|0x50|32|80)\b")
EMPTY_CATCH_ALL = re.compile(r"catch\s*\(\s*\.\.\.\s*\)\s*\{\s*\}")
XML_ESCAPE = re.compile(r'"&(?:amp|lt|gt|#60|#62|#x3[cCeE]);"')
BASE64 = re.compile(r"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|\bEVP_(?:Encode|Decode)\w*|\bBIO_f_base64\b|\bg_base64_\w+")
STD_REGEX = re.compile(r"#\s*include\s*<regex>|\bstd::(?:w?regex|regex_\w+)\b")
LATIN_UPPER = re.compile(r">=\s*'a'\s*&&\s*\w+\s*<=\s*'z'\s*\)\s*(?:\w+\s*=|return)[^;]*(?:'A'|-\s*32\b)")

CHECKS = [
    (INT_OF_FIELD, "qx::db::intOf (platform/db/FieldReaders.h)", {"src/platform/db/FieldReaders.cpp"}),
    (CYRILLIC_CASE, "the letter case of platform/os/TextCase.h", {"src/platform/os/TextCase.cpp"}),
    (LATIN_UPPER, "qx::os::upperLatin (platform/os/TextCase.h)", {"src/platform/os/TextCase.cpp"}),
    (XML_ESCAPE, "qx::os::XmlEscape (platform/os/XmlText.h)", {"src/platform/os/XmlText.cpp"}),
    (BASE64, "the codec of platform/os/Base64.h", {"src/platform/os/Base64.cpp"}),
    (STD_REGEX, "qx::os::Pattern (platform/os/Pattern.h)", set()),
    (EMPTY_CATCH_ALL, "LogSwallowedError, or a comment that says why nothing can be done", set()),
]


# Checks that look at code alone: a comment may name what they refuse.
CODE_ONLY = {XML_ESCAPE, BASE64, STD_REGEX}
LINE_COMMENT = re.compile(r"//[^\n]*")


def copies_in(text):
    """Yields (line number, helper) for every local copy in a text."""
    code = LINE_COMMENT.sub(lambda m: " " * len(m.group(0)), text)
    for pattern, helper, _ in CHECKS:
        for m in pattern.finditer(code if pattern in CODE_ONLY else text):
            yield text.count("\n", 0, m.start()) + 1, helper, pattern


def check(root):
    found = []
    src = os.path.join(root, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line, helper, pattern in copies_in(text):
                allowed = next(a for p, _, a in CHECKS if p is pattern)
                if rel not in allowed:
                    found.append(f"{rel}:{line}: a local copy or a silent catch; use {helper}")
    return found


def self_test():
    planted = {
        "int rowInt(const qx::db::DataSet& d, const char* n) {\n"
        "    const qx::db::Field* f = d.findField(n);\n"
        "    return f && !f->isNull() ? f->asInteger() : 0;\n}\n": 1,
        "int number(const qx::db::Value& v) { return v.isNull() ? 0 : static_cast<int>(v.asInt64()); }\n": 1,
        "    if (c >= 0x430 && c <= 0x44F) return c - 0x20;\n": 1,
        "        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');\n": 1,
        "    return qx::db::intOf(d, \"Id\");\n": 0,
        "    if ((C >= 0x0410 && C <= 0x044F) || C == 0x0401) return true;\n": 0,
        "    if (c >= 'a' && c <= 'z') return true;\n": 0,
        "    try {\n        close();\n    } catch (...) {\n    }\n": 1,
        "    } catch (...) {\n        // A destructor cannot raise.\n    }\n": 0,
        "        case '<': r += \"&lt;\"; break;\n": 1,
        "    return numericRefs(ReplaceAllText(s, \"&\", \"&amp;\"));\n": 1,
        "    return qx::os::XmlEscape(s);\n": 0,
        "// In values \"&\" is written \"&amp;\".\n": 0,
        "    if (s.compare(i, 6, \"&quot;\") == 0) {\n": 0,
        "constexpr char kB64[] = \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/\";\n": 1,
        "    const int n = EVP_EncodeBlock(out, in, len);\n": 1,
        "    return qx::os::EncodeBase64(bytes);\n": 0,
        "#include <regex>\nstatic const std::regex word(\"x\");\n": 2,
        "    const qx::os::Pattern word(\"\\\\bNROW\\\\b\");\n": 0,
    }
    failed = 0
    for text, expected in planted.items():
        got = len(list(copies_in(text)))
        if got != expected:
            failed += 1
            print(f"self-test: {got} copies found, {expected} expected in:\n{text}")
    print("self-test passed" if not failed else f"self-test: {failed} failed")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    found = check(args.root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
