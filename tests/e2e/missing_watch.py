#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times how long an item typed on one machine is missing from that machine's list file once it
has been there: the list is read every 20 ms until SIGTERM, then the longest absence is printed
as "MS ITEM". Items in the deleted file, or no longer in the typed file (their program was closed),
are not timed; a list that cannot be read or reads empty (being swapped in) is passed over.
Usage: missing_watch.py LIST TYPED DELETED"""
import signal
import sys
import time

list_path, typed_path, deleted_path = sys.argv[1:4]
stopped = False


def stop(*_):
    global stopped
    stopped = True


signal.signal(signal.SIGTERM, stop)


def items(path):
    try:
        with open(path, "rb") as f:
            return set(f.read().replace(b"\r", b"\n").split(b"\n")) - {b""}
    except OSError:
        return set()


seen, since = set(), {}
longest, longest_item = 0.0, b""


def ended(item, now):
    global longest, longest_item
    if now - since[item] > longest:
        longest, longest_item = now - since[item], item
    del since[item]


while not stopped:
    now = time.monotonic()
    listed = items(list_path)
    timed = items(typed_path) - items(deleted_path)
    for item in [i for i in since if i not in timed]:
        del since[item]
    if listed:
        for item in timed:
            if item in listed:
                seen.add(item)
                if item in since:
                    ended(item, now)
            elif item in seen and item not in since:
                since[item] = now
    time.sleep(0.02)
now = time.monotonic()
for item in list(since):
    ended(item, now)
print(f"{longest * 1000:.0f} {longest_item.decode(errors='replace')}")
