#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Black-box CPU of a running Wistrel: starts it in the current folder (DISPLAY set by the caller),
samples the whole process's CPU time (all threads, /proc/PID/task/*/schedstat) every 10 ms for
SECONDS, and prints: the CPU of its ticks (the 10-second reloads, found as the steps at each
ten-second mark), the CPU between ticks, both in ms per tick and per 30 s.
Usage: tick_cpu.py PROGRAM SECONDS"""
import os, subprocess, sys, time

def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total

program, seconds = sys.argv[1], float(sys.argv[2])
start = time.monotonic()
proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
               stdout=subprocess.DEVNULL, timeout=30)
time.sleep(1.5)  # start-up and first paints done
samples = []
end = time.monotonic() + seconds
while time.monotonic() < end:
    samples.append((time.monotonic() - start, cpu_ns(proc.pid)))
    time.sleep(0.01)
proc.terminate()
proc.wait()
# A tick falls due 10 s after the window was made (about the start) and every 10 s after.
tick_total, ticks = 0, 0
window = 0.35
k = 1
while k * 10.0 + window < samples[-1][0]:
    t = k * 10.0
    inside = [s for s in samples if t - 0.05 <= s[0] <= t + window]
    if inside and samples[0][0] < t - 0.05:
        before = max(s for s in samples if s[0] < t - 0.05)
        tick_total += inside[-1][1] - before[1]
        ticks += 1
    k += 1
total = samples[-1][1] - samples[0][1]
span = samples[-1][0] - samples[0][0]
idle = total - tick_total
idle_span = span - ticks * (window + 0.05)
print(f"ticks {ticks} tick_ms {tick_total / max(ticks, 1) / 1e6:.3f} "
      f"idle_ms_per_30s {idle / 1e6 / idle_span * 30:.2f} total_ms {total / 1e6:.1f}")
