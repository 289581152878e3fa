"""Runs one program and measures it the way a user would feel it: wall time,
CPU time of the program and every child it waited for, and peak memory.

Peak memory is taken twice: the largest resident size of any single process
of the run (getrusage's maxrss, as GNU time reports it) and the peak of the
whole process tree's proportional set size (PSS), sampled every few
milliseconds. The tree figure is the fair one for a program that works
through helper processes (tessal and its server; soffice and soffice.bin):
the sum counts every process, and PSS shares common pages instead of
counting them in each process.

Sampling costs CPU of its own (it walks /proc every few milliseconds), which
a program that works on both cores of a small machine would feel; timing
runs therefore pass sample_memory=False and memory is taken in runs of
their own.
"""

import os
import subprocess
import threading
import time
from dataclasses import dataclass

PAGE = os.sysconf("SC_PAGE_SIZE")


@dataclass
class Run:
    """What one run cost."""
    code: int
    wall: float      # seconds
    cpu: float       # seconds, user + system, waited-for children included
    maxrss: int      # KiB, the largest single process
    tree_pss: int    # KiB, the sampled peak of the process tree
    start: float     # time.monotonic() at the start
    stderr: str


def _descendants(pid):
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        try:
            for tid in os.listdir("/proc/%d/task" % p):
                with open("/proc/%d/task/%s/children" % (p, tid)) as f:
                    todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return found


def _pss(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(argv, env=None, timeout=300.0, period=0.01, sample_memory=True):
    """Runs `argv` (never through a shell) and returns a Run; tree_pss is 0
    unless sample_memory."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    peak = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            total = sum(_pss(p) for p in _descendants(proc.pid))
            peak[0] = max(peak[0], total)
            done.wait(period)

    sampler = threading.Thread(target=sample, daemon=True)
    if sample_memory:
        sampler.start()
    err_chunks = []
    reader = threading.Thread(target=lambda: err_chunks.append(proc.stderr.read()), daemon=True)
    reader.start()
    killer = threading.Timer(timeout, proc.kill)
    killer.start()
    _, status, usage = os.wait4(proc.pid, 0)
    killer.cancel()
    wall = time.monotonic() - start
    done.set()
    if sample_memory:
        sampler.join()
    reader.join()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return Run(code=proc.returncode, wall=wall, cpu=usage.ru_utime + usage.ru_stime,
               maxrss=usage.ru_maxrss, tree_pss=peak[0], start=start,
               stderr=(err_chunks[0] if err_chunks else b"").decode(errors="replace"))
