#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A two-way copy by time, as some sync tools and cloud folders do it: whenever the two folders'
lists differ, the one written later is copied over the other, through a temporary file named as
rsync names its own, and nothing is kept of the one replaced. Prints one line per copy.
Usage: newest_wins.py FOLDER FOLDER"""
import os
import random
import shutil
import string
import sys
import time

NAME = "wistrel.txt"
folders = sys.argv[1:3]


def state(folder):
    path = os.path.join(folder, NAME)
    try:
        with open(path, "rb") as f:
            return os.stat(path).st_mtime_ns, f.read()
    except FileNotFoundError:
        return None


while True:
    a, b = (state(folder) for folder in folders)
    if a and b and a[1] != b[1]:
        source, target = (0, 1) if a[0] > b[0] else (1, 0)
        temporary = os.path.join(
            folders[target],
            "." + NAME + "." + "".join(random.choices(string.ascii_letters + string.digits, k=6)))
        shutil.copy2(os.path.join(folders[source], NAME), temporary)
        os.rename(temporary, os.path.join(folders[target], NAME))
        print(f"copied {folders[source]} over {folders[target]}", flush=True)
    time.sleep(0.2)
