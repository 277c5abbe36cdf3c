#!/usr/bin/python3
"""Watches a running player as a person and a screen reader meet it (AT-SPI, Debian's python3-pyatspi):
clicks "My Server" in its tree as soon as that is on screen, then prints "rows SECONDS" (CLOCK_MONOTONIC)
the moment a table on screen shows a cell whose text is TEXT, and exits.

    RowsProbe.py PID TEXT [LIMIT_SECONDS]
"""
import subprocess
import sys
import time

import pyatspi


def player(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        try:
            if a is not None and a.get_process_id() == pid:
                return a
        except Exception:
            continue
    return None


def walk(o, depth=0):
    # Only what is on screen, tables not walked into (a library holds millions of cells), last child
    # first: the library tree is the window's last part, and every call here is a round trip.
    if o is None or depth > 40 or (depth > 1 and not showing(o)):
        return
    yield o
    try:
        role = o.getRoleName()
        n = 0 if role in ("table", "tree table", "list") else o.childCount
    except Exception:
        return
    for i in reversed(range(min(n, 300))):
        try:
            yield from walk(o.getChildAtIndex(i), depth + 1)
        except Exception:
            continue


def showing(o):
    try:
        s = o.getState()
        return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def shows_text(table, text):
    try:
        n = min(table.childCount, 80)
        for i in range(n):
            c = table.getChildAtIndex(i)
            if c is not None and c.name == text and showing(c):
                return True
    except Exception:
        pass
    return False


def main():
    pid, text = int(sys.argv[1]), sys.argv[2]
    stop = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 120)
    clicked = False
    tables = []
    next_walk = 0.0
    while time.monotonic() < stop:
        for t in tables:
            if showing(t) and shows_text(t, text):
                print("rows %.6f" % time.monotonic(), flush=True)
                return 0
        if time.monotonic() >= next_walk:
            a = player(pid)
            found = []
            for o in walk(a) if a is not None else []:
                found.append(o)
                if not clicked and o.name == "My Server" and o.getRoleName() in ("tree item", "table cell"):
                    break
            tables = [o for o in found if o.getRoleName() in ("table", "tree table")]
            if not clicked:
                for o in found:
                    if o.getRoleName() in ("tree item", "table cell") and o.name == "My Server" and showing(o):
                        e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        if e.width > 0 and e.height > 0:
                            # The main window comes to the top first: the karaoke screen may lie over it.
                            subprocess.run("for w in $(xdotool search --onlyvisible --pid %d --name 'Control panel'); "
                                           "do xdotool windowraise $w; done" % pid, shell=True, check=False)
                            subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2),
                                            str(e.y + e.height // 2), "click", "1"], check=False)
                            clicked = True
                            print("clicked %.6f" % time.monotonic(), flush=True)
                        break
            next_walk = time.monotonic() + (0.5 if clicked else 0.05)
        time.sleep(0.005)
    return 1


if __name__ == "__main__":
    sys.exit(main())
