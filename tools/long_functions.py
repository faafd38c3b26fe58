#!/usr/bin/env python3
"""Functions in src/ longer than a limit (80 lines by default), by a brace count: a function
starts at a line that ends in "{" at depth 0 (or in a namespace) and is not a type, and ends
where its brace closes.
    python3 tools/long_functions.py [LIMIT]
"""
import os
import re
import sys

LIMIT = int(sys.argv[1]) if len(sys.argv) > 1 else 80
long_ones = []
for root, _, files in os.walk("src"):
    for name in sorted(files):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(root, name)
        lines = open(path).read().split("\n")
        depth = 0
        start = None
        head = ""
        ns_depth = 0
        for n, line in enumerate(lines, 1):
            code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'|//.*', "", line)
            opens, closes = code.count("{"), code.count("}")
            if start is None and opens > closes and depth == ns_depth:
                if re.match(r"\s*(namespace\b|struct\b|class\b|enum\b|union\b|extern\b)", code) or "=" in code.split("{")[0]:
                    if re.match(r"\s*namespace\b", code):
                        ns_depth += 1
                else:
                    start, head = n, line.strip()
            depth += opens - closes
            if start is not None and depth == ns_depth:
                length = n - start + 1
                if length > LIMIT:
                    long_ones.append((length, path, start, head))
                start = None
            if depth < ns_depth:
                ns_depth = depth
for length, path, start, head in sorted(long_ones, reverse=True):
    print("%4d  %s:%d  %s" % (length, path, start, head[:90]))
print("%d functions over %d lines" % (len(long_ones), LIMIT))
