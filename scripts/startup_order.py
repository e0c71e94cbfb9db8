#!/usr/bin/env python3
"""The ordering file of scripts/startup-order, from the callgrind dumps of a window and its helper.

startup_order.py LIBRARY FOLDER: reads FOLDER/callgrind.out.<pid>.<n> (n = 1: up to the start's
reading, n = 2: the visits after it) and prints the functions of LIBRARY that they ran, one
symbol a line: those of the start first, then those the visits added, each part by the
instructions run in it, most first.
"""
import collections
import os
import re
import sys


def functions_of(path, library):
    """Instructions run in each function of `library` in one callgrind dump."""
    costs = collections.Counter()
    ob = fn = None
    skip_next = False
    with open(path, errors="replace") as dump:
        for line in dump:
            if skip_next:
                skip_next = False
                continue
            if line.startswith("ob="):
                ob = os.path.basename(line[3:].strip())
            elif line.startswith("fn="):
                # A recursive call's levels come as name'2, name'3, ...: the same function.
                fn = re.sub(r"'\d+$", "", line[3:].strip())
                if ob == library and not fn.startswith("0x"):
                    costs[fn] += 0
            elif line.startswith("calls="):
                skip_next = True  # the cost line after it is the call's inclusive cost
            elif line[:1].isdigit() or line[:1] in "+-*":
                if ob == library and fn and not fn.startswith("0x"):
                    fields = line.split()
                    if len(fields) > 1 and fields[1].isdigit():
                        costs[fn] += int(fields[1])
    return costs


def main():
    library = os.path.basename(sys.argv[1])
    folder = sys.argv[2]
    parts = collections.defaultdict(collections.Counter)
    for name in os.listdir(folder):
        match = re.fullmatch(r"callgrind\.out\.(\d+)\.(\d+)", name)
        if match and int(match.group(2)) in (1, 2):
            parts[int(match.group(2))].update(functions_of(os.path.join(folder, name), library))
    if not parts.get(1):
        sys.exit("startup_order.py: no dump of the start in " + folder)
    listed = set()
    for part in (1, 2):
        for fn, _ in sorted(parts[part].items(), key=lambda item: (-item[1], item[0])):
            if fn not in listed:
                listed.add(fn)
                print(fn)


main()
