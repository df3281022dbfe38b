#!/usr/bin/env python3
"""Runs a bash command and writes its wall time and the CPU time (user, system) of everything
it ran to FILE, in seconds to the microsecond: /usr/bin/time rounds to hundredths, which is
no measure of a run of a few hundredths.

    timed.py FILE COMMAND

The exit status is the command's."""
import resource
import subprocess
import sys
import time

out, command = sys.argv[1], sys.argv[2]
# What children of this process used before (a launcher that exec'd it) is not the command's.
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
status = subprocess.call(["bash", "-c", command])
wall = time.perf_counter() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(out, "w") as f:
    f.write("%.6f %.6f %.6f\n" % (wall, used.ru_utime - before.ru_utime,
                                   used.ru_stime - before.ru_stime))
sys.exit(status if status >= 0 else 128 - status)
