#!/usr/bin/env python3
"""Helpers of compare.sh: what is cheaper to say in Python than in the shell.

  compare.py manifest ROOT OUT        every entry below ROOT, sorted: files
                                      with size and mtime (ns), directories
  compare.py same A B NAME_A NAME_B   compares two manifests: prints how they
                                      differ, exit 1 if they do
  compare.py evict ROOT...            drops the files' pages from the page
                                      cache (after a sync), so a run reads
                                      them from the disk
  compare.py size ROOT...             number of files, of directories, bytes
  compare.py rsyncplan OUT LOG12 LOG21
                                      the files rsync -i --dry-run would copy,
                                      one line "path<TAB>direction" (1 = from
                                      tree 1 to tree 2), sorted
  compare.py dyxplan OUT REPORT
                                      the same from dyadexc's /report:FILE
  compare.py sameplan A B NAME_A NAME_B [LST]
                                      compares two plans (and their paths with
                                      the list maketrees.py wrote); exit 1 if
                                      they differ
  compare.py edge make DIR            the pair DIR/EG1, DIR/EG2 of the cases on
                                      which rsync --update and dyadexc decide
                                      differently
  compare.py edge check TOOL DIR      whether TOOL (dyadexc, native or rsync) left the
                                      pair as it should; exit 1 if not

Directory times are listed but left out of comparisons: rsync -a sets a
directory's time to its source's, a reconcile run leaves the times the
directories got when they were made or changed.
"""
import os
import sys

LIMIT = 20  # differences printed per kind; the rest are counted


def walk(root):
    """(path below root with "/", kind, size, mtime_ns) for every entry."""
    out = []
    for here, dirs, files in os.walk(root):
        below = os.path.relpath(here, root)
        below = "" if below == "." else below + "/"
        for d in dirs:
            st = os.lstat(os.path.join(here, d))
            out.append((below + d + "/", "D", 0, st.st_mtime_ns))
        for f in files:
            st = os.lstat(os.path.join(here, f))
            out.append((below + f, "F", st.st_size, st.st_mtime_ns))
    out.sort()
    return out


def manifest(root, dest):
    with open(dest, "w") as f:
        for path, kind, size, mtime in walk(root):
            f.write(f"{path}\t{kind}\t{size}\t{mtime}\n")


def read_manifest(path):
    entries = {}
    with open(path) as f:
        for line in f:
            name, kind, size, mtime = line.rstrip("\n").split("\t")
            entries[name] = (kind, int(size), int(mtime))
    return entries


def stamp_text(ns):
    import time
    s, frac = divmod(ns, 1_000_000_000)
    text = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(s))
    return f"{text}.{frac:09d} UTC" if frac else f"{text} UTC"


def differences(a, b, name_a, name_b):
    """Lines saying how two {path: (kind, size, mtime)} maps differ."""
    kinds = {"only": [], "size": [], "time": [], "kind": []}
    dir_times = 0
    for path in sorted(set(a) | set(b)):
        if path not in b:
            kinds["only"].append(f"  only in {name_a}: {path}")
            continue
        if path not in a:
            kinds["only"].append(f"  only in {name_b}: {path}")
            continue
        (ka, sa, ta), (kb, sb, tb) = a[path], b[path]
        if ka != kb:
            kinds["kind"].append(f"  {path}: a file in one, a directory in the other")
        elif ka == "F" and sa != sb:
            kinds["size"].append(f"  {path}: {sa} bytes in {name_a}, {sb} in {name_b}")
        elif ka == "D" and ta != tb:
            dir_times += 1
        elif ka == "F" and ta != tb:
            kinds["time"].append(
                f"  {path}: {stamp_text(ta)} in {name_a}, {stamp_text(tb)} in {name_b}"
                f" ({(tb - ta) / 1e9:+.3f} s)")
    lines = []
    for kind, found in kinds.items():
        lines.extend(found[:LIMIT])
        if len(found) > LIMIT:
            lines.append(f"  ... and {len(found) - LIMIT} more of that kind")
    return lines, dir_times


def same(path_a, path_b, name_a, name_b):
    lines, dir_times = differences(read_manifest(path_a), read_manifest(path_b),
                                   name_a, name_b)
    if dir_times:
        print(f"{name_a} and {name_b}: {dir_times} directories have other"
              " modification times (not compared, see compare.py)")
    if lines:
        print(f"{name_a} and {name_b} differ:")
        print("\n".join(lines))
        return 1
    return 0

# The cases on which the two decide differently, each file made on both
# sides with its own data: (name, size and time offset in tree 1, in tree 2).
EDGE_TIME = 1591012800  # 1 June 2020 12:00:00 UTC, an even second
EDGE_CASES = {
    # Same time, other size: dyadexc compares times only and leaves both;
    # rsync's quick check sees the sizes differ and copies tree 1's.
    "SAMEDATE.DAT": ((100, 0), (200, 0)),
    # One second newer: dyadexc's dates have two-second steps, so it is up
    # to date; rsync compares whole seconds and copies it.
    "ONESEC.DAT": ((300, 1_000_000_000), (300, 0)),
    # Half a second newer: both call it up to date.
    "SUBSEC.DAT": ((400, 500_000_000), (400, 0)),
    # Two seconds newer: both copy it to tree 2.
    "TWOSEC.DAT": ((500, 2_000_000_000), (500, 0)),
}
EDGE_COPIED = {"dyadexc": {"TWOSEC.DAT"},
               "rsync": {"TWOSEC.DAT", "SAMEDATE.DAT", "ONESEC.DAT"}}
EDGE_COPIED["native"] = EDGE_COPIED["dyadexc"]  # the native dyadexc decides alike


def edge_make(work):
    for side, tree in enumerate(("EG1", "EG2")):
        base = os.path.join(work, tree)
        os.makedirs(base, exist_ok=True)
        for name, sides in EDGE_CASES.items():
            length, offset = sides[side]
            path = os.path.join(base, name)
            with open(path, "wb") as f:
                f.write(os.urandom(length))
            stamp = EDGE_TIME * 1_000_000_000 + offset
            os.utime(path, ns=(stamp, stamp))


def edge_check(tool, work):
    """Tree 1 is never written; a file copied has tree 1's size and time in
    tree 2, one not copied keeps tree 2's own."""
    wrong = []
    for name, (one, two) in EDGE_CASES.items():
        want_one = one
        want_two = one if name in EDGE_COPIED[tool] else two
        for tree, (length, offset) in (("EG1", want_one), ("EG2", want_two)):
            st = os.stat(os.path.join(work, tree, name))
            stamp = EDGE_TIME * 1_000_000_000 + offset
            if (st.st_size, st.st_mtime_ns) != (length, stamp):
                wrong.append(f"  {tree}/{name}: {st.st_size} bytes, {stamp_text(st.st_mtime_ns)};"
                             f" expected {length} bytes, {stamp_text(stamp)}")
    if wrong:
        print(f"{tool} did not decide the edge cases as expected:")
        print("\n".join(wrong))
        return 1
    copied = ", ".join(sorted(EDGE_COPIED[tool]))
    print(f"edge cases, {tool}: copied {copied}; left the others, as expected")
    return 0


def evict(roots):
    for root in roots:
        for here, _, files in os.walk(root):
            for f in files:
                fd = os.open(os.path.join(here, f), os.O_RDONLY)
                try:
                    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                finally:
                    os.close(fd)


def size(roots):
    files = dirs = total = 0
    for root in roots:
        for _, kind, length, _ in walk(root):
            if kind == "F":
                files += 1
                total += length
            else:
                dirs += 1
    print(files, dirs, total)


def rsync_plan(dest, logs):
    """rsync -i names a file it copies with '>f' (received) first."""
    plan = []
    for direction, log in zip((1, 2), logs):
        with open(log) as f:
            for line in f:
                item, _, path = line.rstrip("\n").partition(" ")
                if item.startswith(">f"):
                    plan.append(f"{path}\t{direction}\n")
    write_plan(dest, plan)


def dyx_plan(dest, report):
    """One line a planned action: task, path below the base (a
    sub-directory's ends in a backslash), direction "1->2" or "2->1",
    status text, size (empty for a sub-directory)."""
    directions = {"1->2": 1, "2->1": 2}
    plan = []
    with open(report, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            fields = line.rstrip("\r\n").split("\t")
            if len(fields) != 5 or fields[2] not in directions:
                raise SystemExit(f"compare.py: {report} line {number} is not"
                                 f" task, path, direction, status, size: {line!r}")
            path = fields[1]
            if path.endswith("\\"):
                continue  # a sub-directory to make, not a file to copy
            if path.startswith(".\\"):
                path = path[2:]
            plan.append(f"{path.replace(chr(92), '/')}\t{directions[fields[2]]}\n")
    write_plan(dest, plan)


def write_plan(dest, plan):
    plan.sort()
    with open(dest, "w") as f:
        f.writelines(plan)


def read_plan(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("\t") for line in f)


def lst_paths(lst):
    with open(lst) as f:
        return {line.split(" ")[0].replace("\\", "/") for line in f if line.strip()}


def same_plan(path_a, path_b, name_a, name_b, lst=None):
    a, b = read_plan(path_a), read_plan(path_b)
    status = 0
    lines = []
    for path in sorted(set(a) | set(b)):
        if path not in b:
            lines.append(f"  only {name_a} plans {path} (tree {a[path]} to the other)")
        elif path not in a:
            lines.append(f"  only {name_b} plans {path} (tree {b[path]} to the other)")
        elif a[path] != b[path]:
            lines.append(f"  {path}: {name_a} copies from tree {a[path]}, {name_b} from tree {b[path]}")
    if lines:
        print(f"the plans of {name_a} and {name_b} differ ({len(lines)} files):")
        print("\n".join(lines[:LIMIT]))
        if len(lines) > LIMIT:
            print(f"  ... and {len(lines) - LIMIT} more")
        status = 1
    if lst:
        made = lst_paths(lst)
        missing = sorted(made - set(a))
        extra = sorted(set(a) - made)
        if missing or extra:
            print(f"{name_a}'s plan is not the drift the trees were made with:"
                  f" {len(missing)} drifted files not planned, {len(extra)} planned that did not drift")
            for path in (missing + extra)[:LIMIT]:
                print(f"  {path}")
            status = 1
    return status


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    command, rest = args[0], args[1:]
    if command == "manifest":
        manifest(*rest)
    elif command == "same":
        sys.exit(same(*rest))
    elif command == "edge" and rest[0] == "make":
        edge_make(rest[1])
    elif command == "edge" and rest[0] == "check":
        sys.exit(edge_check(rest[1], rest[2]))
    elif command == "evict":
        evict(rest)
    elif command == "size":
        size(rest)
    elif command == "rsyncplan":
        rsync_plan(rest[0], rest[1:3])
    elif command == "dyxplan":
        dyx_plan(*rest)
    elif command == "sameplan":
        sys.exit(same_plan(*rest))
    else:
        raise SystemExit(f"compare.py: unknown command {command}")


if __name__ == "__main__":
    main()
