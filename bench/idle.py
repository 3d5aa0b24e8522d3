#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What an idle window costs: starts PROGRAM in the current folder (DISPLAY set by the caller),
leaves it WAIT seconds after its window shows with no input, then samples over SECONDS the whole
process's CPU time and wake-ups (context switches of all its threads, from /proc) every 50 ms.
What falls in the moments of Wistrel's 10-second reloads (counted from the start) is told apart
from the rest. Prints: ticks N tick_cpu_ms N tick_wakeups N cpu_ms N wakeups N, the last two
for the time between the reloads (for another program: all of its time less those moments).
Usage: idle.py PROGRAM WAIT SECONDS"""
import os, subprocess, sys, time


def totals(pid):
    cpu, switches = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return cpu, switches


program, wait, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
start = time.monotonic()
proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
               stdout=subprocess.DEVNULL, timeout=30)
time.sleep(wait)
samples = []
end = time.monotonic() + seconds
while time.monotonic() < end:
    samples.append((time.monotonic() - start,) + totals(proc.pid))
    time.sleep(0.05)
proc.terminate()
proc.wait()


def in_tick(t):
    return (t + 0.05) % 10.0 < 0.45


tick_cpu = tick_wakeups = cpu = wakeups = 0
ticks = set()
for (t0, c0, w0), (t1, c1, w1) in zip(samples, samples[1:]):
    if in_tick(t1) or in_tick(t0):
        tick_cpu += c1 - c0
        tick_wakeups += w1 - w0
        ticks.add(round(t1 / 10))
    else:
        cpu += c1 - c0
        wakeups += w1 - w0
print(f"ticks {len(ticks)} tick_cpu_ms {tick_cpu / 1e6:.2f} tick_wakeups {tick_wakeups} "
      f"cpu_ms {cpu / 1e6:.2f} wakeups {wakeups}")
