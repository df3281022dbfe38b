#!/usr/bin/env python3
"""The average number of transfers in flight over a run, from site.py's TIMES file: each
request's time at the server plus the round trip the proxy adds, summed, over the run's wall
time (what a client sees: it sends half a round trip before the server starts, and has the end
half a round trip after).

    in_flight.py TIMES WALL_SECONDS ROUND_TRIP_SECONDS"""
import sys

times_file, wall, round_trip = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
busy = 0.0
with open(times_file) as f:
    for line in f:
        start, end = line.split()
        busy += float(end) - float(start) + round_trip
print("%.1f" % (busy / wall if wall > 0 else 0.0))
