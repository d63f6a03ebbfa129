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


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    dirs = []
    for top in range(30):
        dirs.append(f"D{top:02d}")
        dirs.extend(f"D{top:02d}\\S{sub:02d}" for sub in range(49))
    files = [f"{dirs[i % len(dirs)]}\\F{i:05d}.DAT" for i in range(20000)]
    make_pair(work, "ONE", "TWO", dirs, files, 7)
    make_pair(work, "BIG1", "BIG2", ["BIG"],
              [f"BIG\\F{i:05d}.DAT" for i in range(50000)], 9)


if __name__ == "__main__":
    main()
