"""A program's processes as /proc shows them: the tree below a process, and
what it costs in CPU and memory. Shared by the measuring programs."""
import os

TICKS = os.sysconf("SC_CLK_TCK")


def descendants(root):
    """The pid `root` and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(name))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def cpu_seconds(pids):
    """User and system CPU of `pids`, in seconds."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime
        except (OSError, IndexError, ValueError):
            pass
    return total / TICKS


def pss_mib(pids):
    """Proportional set size of `pids`, in MiB."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                total += next((int(line.split()[1]) for line in f if line.startswith("Pss:")), 0)
        except OSError:
            pass
    return total / 1024


def pss_by_mapping(pid):
    """Proportional set size of `pid` by what its mappings hold, in MiB:
    anonymous memory (named regions under their names), shared memory, and
    files by name."""
    kinds, kind = {}, None
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                first = line.split(None, 1)[0]
                if "-" in first and not first.endswith(":"):
                    fields = line.split(None, 5)
                    path = fields[5].strip() if len(fields) > 5 else ""
                    if not path:
                        kind = "anonymous"
                    elif path.startswith(("/memfd:", "/dev/shm/", "/SYSV")) or path.startswith("memfd:"):
                        kind = "shared memory"
                    elif path.startswith("["):
                        kind = path
                    else:
                        kind = os.path.basename(path).split(" ")[0]
                elif first == "Pss:" and kind:
                    kinds[kind] = kinds.get(kind, 0) + int(line.split()[1]) / 1024
    except OSError:
        pass
    return kinds
