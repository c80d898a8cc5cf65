#!/usr/bin/env python3
"""Reads a CSV file the way a spreadsheet would, with Python's csv module, and prints its
cells for a test to compare: cells separated by 0x1F, rows by 0x1E, in Windows-1252."""
import csv
import sys

path, delimiter = sys.argv[1], sys.argv[2]
delimiter = "\t" if delimiter == "tab" else delimiter
with open(path, encoding="cp1252", newline="") as f:
    rows = list(csv.reader(f, delimiter=delimiter, quotechar='"', doublequote=True, strict=True))
sys.stdout.buffer.write("\x1e".join("\x1f".join(row) for row in rows).encode("cp1252"))
