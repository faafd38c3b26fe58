"""The folders of src/ include one another only downward, in the layers CODE-MAP.md gives:
each folder may include itself and the folders listed for it here, and no include reaches up.
Inside a folder the files (a header and its .cpp are one module) include one another without
a circle: each module can be read, and tested, with only the ones below it.

    python3 tests/structure/include_layers.py SRC_DIR
"""
import os
import re
import sys

MAY_USE = {
    "base": [],
    "text": ["base"],
    "console": ["base", "text"],
    "platform": ["base", "console", "text"],
    "comm": ["base", "console", "platform", "text"],
    "buffer": ["base", "text"],
    "handover": ["base", "buffer", "console", "platform", "text"],
    "edit": ["base", "buffer", "comm", "console", "platform", "text"],
    "files": ["base", "buffer", "comm", "console", "handover", "platform", "text"],
    "browse": ["base", "buffer", "comm", "console", "edit", "platform", "text"],
    "spell": ["base", "text"],
    "fullscreen": ["base", "buffer", "comm", "console", "edit", "files", "handover", "platform", "text"],
    "shell": ["base", "browse", "buffer", "comm", "console", "edit", "files", "fullscreen", "handover", "platform",
              "spell", "text"],
    "spy": ["base", "console", "platform", "text"],
}

src = sys.argv[1]
wrong = []
for folder in sorted(os.listdir(src)):
    path = os.path.join(src, folder)
    if not os.path.isdir(path):
        continue
    if folder not in MAY_USE:
        wrong.append("%s/: a folder with no place in the layers" % folder)
        continue
    for name in sorted(os.listdir(path)):
        if not name.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(path, name)) as f:
            for n, line in enumerate(f, 1):
                m = re.match(r'\s*#include "([a-z_]+)/', line)
                if m and m.group(1) != folder and m.group(1) not in MAY_USE[folder]:
                    wrong.append("%s/%s:%d includes %s/, a layer above it" % (folder, name, n, m.group(1)))

# Circles between the modules of one folder.
circles = 0
for folder in sorted(MAY_USE):
    path = os.path.join(src, folder)
    if not os.path.isdir(path):
        continue
    uses = {}
    for name in sorted(os.listdir(path)):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp"):
            continue
        with open(os.path.join(path, name)) as f:
            for line in f:
                m = re.match(r'\s*#include "%s/([a-z_0-9]+)\.h"' % folder, line)
                if m and m.group(1) != stem:
                    uses.setdefault(stem, set()).add(m.group(1))
    state = {}  # 1: on the path being walked, 2: done

    def walk(module, trail):
        global circles
        state[module] = 1
        for used in sorted(uses.get(module, ())):
            if state.get(used) == 1:
                circle = trail[trail.index(used):] + [used]
                wrong.append("%s/: a circle of includes: %s" % (folder, " -> ".join(circle)))
                circles += 1
            elif used not in state:
                walk(used, trail + [used])
        state[module] = 2

    for module in sorted(uses):
        if module not in state:
            walk(module, [module])

if wrong:
    print("\n".join(wrong))
    sys.exit(1)
print("ok: %d folders, every include goes downward, no circle inside a folder" % len(MAY_USE))
