#!/usr/bin/env python3
"""Makes the benchmark's two tree pairs on the Linux side, where making
90,000 files takes seconds (under Wine, each file made in a directory of
many thousands costs a search of that directory).

  maketrees.py WORKDIR

WORKDIR/ONE and WORKDIR/TWO: 20,000 files in 1,500 directories.
WORKDIR/BIG1 and WORKDIR/BIG2: one directory BIG of 50,000 files.
Files are 6 to 10 KB (sparse), 5% newer on one side or the other, 2% on
one side only. WORKDIR/ONE.LST and WORKDIR/BIG1.LST list the files a
preview plans to copy or update, one a line: the path below the base
(backslashes), then 1 or 0 for tree 1 and tree 2. A pair already made
(its .OK marker present) is kept.

  maketrees.py WORKDIR --large-mb N

makes, for the reconcile benchmark, WORKDIR/LARGE: four files of real
(random) data, N MB together, and WORKDIR/ONE.DRF: the planned files of
ONE and TWO with what their older state was, so that the benchmark can
put the pair back after reconciling it: the path, the side (1 or 2) that
holds the older or no copy, 1 when that side has the file, and the old
date-time (seconds since 1970).

  maketrees.py WORKDIR --lists

makes, besides the two pairs above, for the task window benchmark:
WORKDIR/FEW1 and WORKDIR/FEW2 with the directories F500 and F5000 of 500
and 5,000 files, and WORKDIR/MANY1 and WORKDIR/MANY2 with 20,000
directories (100 holding 199 each) and a file in every tenth.
"""
import os
import random
import sys
import time

OLD = time.mktime((1996, 3, 4, 9, 30, 0, 0, 0, -1))
NEWER = OLD + 86400


def presence(draw):
    slot = draw % 1000
    if slot < 25:
        return "newer1"
    if slot < 50:
        return "newer2"
    if slot < 60:
        return "only1"
    if slot < 70:
        return "only2"
    return "both"


def make_pair(work, one, two, dirs, files, seed):
    marker = os.path.join(work, one + ".OK")
    if os.path.exists(marker):
        return
    print(f"making {one} and {two} under {work}", flush=True)
    rng = random.Random(seed)
    for base in (one, two):
        for d in [""] + dirs:
            os.makedirs(os.path.join(work, base, *d.split("\\")), exist_ok=True)
    planned = []
    for below in files:
        kind = presence(rng.randrange(1 << 24))
        size = 6144 + rng.randrange(4096)
        on1 = kind != "only2"
        on2 = kind != "only1"
        for base, present, newer in ((one, on1, kind == "newer1"),
                                     (two, on2, kind == "newer2")):
            if not present:
                continue
            path = os.path.join(work, base, *below.split("\\"))
            with open(path, "wb") as f:
                f.truncate(size)
            stamp = NEWER if newer else OLD
            os.utime(path, (stamp, stamp))
        if kind != "both":
            planned.append(f"{below} {int(on1)} {int(on2)}\n")
    with open(os.path.join(work, one + ".LST"), "w") as f:
        f.writelines(planned)
    open(marker, "w").close()


def write_drift(work, one, files, seed):
    """The older state of every planned file, drawn as make_pair drew it."""
    rng = random.Random(seed)
    lines = []
    for below in files:
        kind = presence(rng.randrange(1 << 24))
        rng.randrange(4096)
        if kind == "newer1":
            lines.append(f"{below} 2 1 {int(OLD)}\n")
        elif kind == "newer2":
            lines.append(f"{below} 1 1 {int(OLD)}\n")
        elif kind == "only1":
            lines.append(f"{below} 2 0 0\n")
        elif kind == "only2":
            lines.append(f"{below} 1 0 0\n")
    with open(os.path.join(work, one + ".DRF"), "w") as f:
        f.writelines(lines)


def make_large(work, megabytes):
    marker = os.path.join(work, "LARGE.OK")
    if os.path.exists(marker) and open(marker).read() == str(megabytes):
        return
    print(f"making LARGE ({megabytes} MB) under {work}", flush=True)
    base = os.path.join(work, "LARGE")
    os.makedirs(base, exist_ok=True)
    for name in os.listdir(base):
        os.remove(os.path.join(base, name))
    chunk = os.urandom(1 << 20)
    total = megabytes << 20
    for i in range(4):
        size = total // 4 + (total % 4 if i == 3 else 0)
        path = os.path.join(base, f"LARGE{i}.BIN")
        with open(path, "wb") as f:
            left = size
            while left > 0:
                # Each MB differs, so that no block repeats another.
                piece = chunk[: min(left, len(chunk))]
                f.write(bytes([i, left & 0xFF]) + piece[2:])
                left -= len(piece)
        os.utime(path, (OLD, OLD))
    with open(marker, "w") as f:
        f.write(str(megabytes))


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    dirs = []
    for top in range(30):
        dirs.append(f"D{top:02d}")
        dirs.extend(f"D{top:02d}\\S{sub:02d}" for sub in range(49))
    files = [f"{dirs[i % len(dirs)]}\\F{i:05d}.DAT" for i in range(20000)]
    make_pair(work, "ONE", "TWO", dirs, files, 7)
    if len(sys.argv) > 3 and sys.argv[2] == "--large-mb":
        write_drift(work, "ONE", files, 7)
        make_large(work, int(sys.argv[3]))
        return
    make_pair(work, "BIG1", "BIG2", ["BIG"],
              [f"BIG\\F{i:05d}.DAT" for i in range(50000)], 9)
    if len(sys.argv) > 2 and sys.argv[2] == "--lists":
        make_pair(work, "FEW1", "FEW2", ["F500", "F5000"],
                  [f"F500\\F{i:05d}.DAT" for i in range(500)] +
                  [f"F5000\\F{i:05d}.DAT" for i in range(5000)], 11)
        many = []
        for top in range(100):
            many.append(f"M{top:03d}")
            many.extend(f"M{top:03d}\\S{sub:03d}" for sub in range(199))
        make_pair(work, "MANY1", "MANY2", many,
                  [f"{many[i]}\\F{i:05d}.DAT" for i in range(0, len(many), 10)],
                  13)


if __name__ == "__main__":
    main()
