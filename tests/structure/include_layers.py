"""The folders of src/ include one another only downward, in the layers CODE-MAP.md gives:
each folder may include itself and the folders listed for it here, and no include reaches up.

    python3 tests/structure/include_layers.py SRC_DIR
"""
import os
import re
import sys

MAY_USE = {
    "base": [],
    "console": ["base"],
    "platform": ["base", "console"],
    "comm": ["base", "console", "platform"],
    "buffer": ["base"],
    "edit": ["base", "buffer", "comm", "console", "platform"],
    "files": ["base", "buffer", "comm", "console", "platform"],
    "browse": ["base", "buffer", "comm", "console", "edit", "platform"],
    "shell": ["base", "browse", "buffer", "comm", "console", "edit", "files", "platform"],
    "spy": ["base", "console", "platform"],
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
if wrong:
    print("\n".join(wrong))
    sys.exit(1)
print("ok: %d folders, every include goes downward" % len(MAY_USE))
