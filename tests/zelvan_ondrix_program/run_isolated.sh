#!/bin/sh
# Runs a test in a network namespace of its own, with only the loopback interface, on a virtual X display: the
# program it starts announces itself by multicast and must reach no other machine.
set -e
if [ -z "${ZELVAN_ISOLATED:-}" ]; then
  export ZELVAN_ISOLATED=1
  # root makes the namespace itself (also inside a chroot, where user namespaces are refused); anyone else
  # through a user namespace of their own.
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net sh "$0" "$@"
  fi
  exec unshare --map-root-user --net sh "$0" "$@"
fi
ip link set lo up
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
