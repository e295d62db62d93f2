#!/usr/bin/env python3
"""Checks styled letters against Unicode's own data.

stdin: one line per letter: "<alphabet> <plain letter> <code point in hex>",
where <alphabet> is LATIN, BOLD, SCRIPT, BOLD_SCRIPT, ITALIC, BOLD_ITALIC,
SANS, SANS_BOLD, SANS_ITALIC or SANS_BOLD_ITALIC. For every line the NFKC form
of the character must be the plain letter and its name must be the letter's
name in that alphabet (the letterlike symbols that stand in for the block's
reserved positions keep their own names). Prints each mismatch; exit 1 if any.
"""
import sys
import unicodedata

PREFIX = {
    "BOLD": "MATHEMATICAL BOLD",
    "SCRIPT": "MATHEMATICAL SCRIPT",
    "BOLD_SCRIPT": "MATHEMATICAL BOLD SCRIPT",
    "ITALIC": "MATHEMATICAL ITALIC",
    "BOLD_ITALIC": "MATHEMATICAL BOLD ITALIC",
    "SANS": "MATHEMATICAL SANS-SERIF",
    "SANS_BOLD": "MATHEMATICAL SANS-SERIF BOLD",
    "SANS_ITALIC": "MATHEMATICAL SANS-SERIF ITALIC",
    "SANS_BOLD_ITALIC": "MATHEMATICAL SANS-SERIF BOLD ITALIC",
}


def expected_names(alphabet, letter):
    case = "CAPITAL" if letter.isupper() else "SMALL"
    if alphabet == "LATIN":
        return {f"LATIN {case} LETTER {letter.upper()}"}
    names = {f"{PREFIX[alphabet]} {case} {letter.upper()}"}
    if alphabet == "SCRIPT":
        names.add(f"SCRIPT {case} {letter.upper()}")
    if alphabet == "ITALIC" and letter == "h":
        names.add("PLANCK CONSTANT")
    return names


failures = 0
lines = 0
for line in sys.stdin:
    alphabet, letter, code = line.split()
    char = chr(int(code, 16))
    lines += 1
    name = unicodedata.name(char, "<unnamed>")
    if unicodedata.normalize("NFKC", char) != letter or name not in expected_names(alphabet, letter):
        failures += 1
        print(f"{alphabet} {letter}: U+{int(code, 16):04X} {name}")
print(f"checked {lines}", file=sys.stderr)
sys.exit(1 if failures else 0)
