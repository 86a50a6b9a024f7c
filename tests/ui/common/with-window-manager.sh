#!/bin/sh
# Runs a test program on a virtual X display of its own with a window manager that frames its
# windows, as a desktop does: a window's outer size is only known there once it is framed.
# Exits 77, which CTest counts as skipped, when neither can be started on this machine.
set -u
for tool in xvfb-run openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (scripts/setup installs it)" >&2
        exit 77
    fi
done
# xvfb-run's own status on a display that did not start is 1; the test program's is passed on.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit "$status"' with-window-manager "$@"
