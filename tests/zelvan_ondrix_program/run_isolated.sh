#!/bin/sh
# Runs a test in a network namespace of its own, with only the loopback interface, on a virtual X display: the
# program it starts announces itself by multicast and must reach no other machine.
set -e
ip link set lo up
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
