#!/usr/bin/env python3
"""Reads the benchmark figures (Google Benchmark JSON) and prints one table in which every
comparison is a ratio of two figures measured in the same run.

Usage: bench/report.py BENCH_JSON [MORE_JSON...]   (later files add to the first)
       bench/report.py --merge OUT_JSON IN_JSON...  (writes the benchmarks of all into OUT_JSON)

The ratio column is always time(this row) / time(compared with): below 1 the row is faster.
Frame rows compare the processor time of the whole process per frame (every thread counted)
where the row has it, otherwise the wall time.
"""
import json
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
SIZES = ["512x512", "1920x1080", "3840x2160"]
FRAMES = [2, 50, 500]
PHASES = [
    ("fill", "Fill"),
    ("mesh", "mesh + 250 insertions"),
    ("mesh_in_frame", "mesh + 250 insertions right after the frame's pixels"),
    ("lists", "neighbour lists"),
    ("update", "per-disc update"),
    ("fit", "fit"),
    ("draw", "drawing"),
    ("paint", "ground + drawing, default threads"),
    ("paint_1t", "ground + drawing, 1 thread"),
    ("paint_2t", "ground + drawing, 2 threads"),
    ("bound", "drawing's bound (ground, covered pixels once, rims in whole vectors)"),
    ("blit", "Blit into the window"),
    ("tick", "whole tick, default threads"),
    ("tick_1t", "whole tick, 1 thread"),
    ("tick_2t", "whole tick, 2 threads"),
]
POINT_COUNTS = [250, 1000, 10000, 100000]


def read(path):
    """A file's figures; a program whose filter matched none of its benchmarks wrote nothing."""
    with open(path) as f:
        text = f.read()
    return json.loads(text) if text.strip() else {"benchmarks": []}


def load(paths):
    """name -> (ns per iteration, counters) for every benchmark in the files."""
    figures = {}
    for path in paths:
        data = read(path)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            # A fixed iteration count shows in the name ("/iterations:1"); the rows go by the rest.
            name = re.sub(r"/(iterations:\d+|manual_time)$", "", b.get("run_name", b["name"]))
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
            elif name in figures and figures[name][2]:
                continue  # a median of repetitions is already in
            ns = b["real_time"] * UNIT_NS[b.get("time_unit", "ns")]
            counters = {k: v for k, v in b.items() if isinstance(v, (int, float))}
            figures[name] = (ns, counters, b.get("run_type") == "aggregate")
    return figures


def merge(out_path, in_paths):
    merged = None
    for path in in_paths:
        data = read(path)
        if merged is None:
            merged = data
        else:
            merged["benchmarks"].extend(data.get("benchmarks", []))
    with open(out_path, "w") as f:
        json.dump(merged, f, indent=2)


def fmt_ns(ns):
    return f"{ns:,.0f}" if ns >= 100 else f"{ns:.1f}"


def main(argv):
    if len(argv) >= 3 and argv[1] == "--merge":
        merge(argv[2], argv[3:])
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    figures = load(argv[1:])
    ns = {name: fig[0] for name, fig in figures.items()}
    # The process's processor time per iteration, where the row measured it.
    cpu = {name: fig[1]["process_cpu_ns"] for name, fig in figures.items()
           if "process_cpu_ns" in fig[1]}
    rows = []  # (what, ns, cpu ns, per, compared with, ratio, target, met)

    def costs(name, ref):
        """Processor time of both where both have it, otherwise wall time of both."""
        if name in cpu and ref in cpu:
            return cpu[name], cpu[ref]
        return ns[name], ns[ref]

    def add(what, name, per="", ref=None, ref_label="", target=None, scale=1.0, r=None):
        """One row; the ratio is costs(name, ref) divided, times scale, unless r is given."""
        if name not in ns:
            return
        ratio = ""
        met = ""
        if r is None and ref is not None and ref in ns:
            mine, theirs = costs(name, ref)
            r = mine / theirs * scale
        if r is not None:
            ratio = f"{r:.2f}"
            if target is not None:
                op, bound = target
                ok = r <= bound if op == "<=" else r >= bound if op == ">=" else r > bound
                met = "yes" if ok else "NO"
        else:
            ref_label = ""
            target = None
        tgt = f"{target[0]} {target[1]:g}" if target else ""
        rows.append((what, fmt_ns(ns[name]), fmt_ns(cpu[name]) if name in cpu else "", per,
                     ref_label, ratio, tgt, met))

    for size in SIZES:
        add(f"floor {size} (fill + memcpy)", f"floor/{size}")
    # The frame as a user meets it: whole runs of orbwick-render against references timed beside
    # them (bench/frame_cost.cpp).
    for size in SIZES:
        name = f"cost/{size}"
        if name not in figures:
            continue
        c = figures[name][1]
        tool, fill, cgal = c["frame_cpu_ns"], c["fill_copy_ns"], c["cgal_250_ns"]
        r = tool / (fill + cgal)
        target = ("<=", 2.5) if size == "512x512" else None
        met = ("yes" if r <= target[1] else "NO") if target else ""
        rows.append((f"orbwick-render {size}, processor time per frame of 1000", "", fmt_ns(tool),
                     f"fill + copy {fmt_ns(fill)} + CGAL 250 {fmt_ns(cgal)}",
                     "fill + copy + CGAL", f"{r:.2f}", f"<= {target[1]:g}" if target else "",
                     met))
        hashed = c["hash_frame_wall_ns"]
        rows.append((f"orbwick-render --hash {size}, {c['hash_frames']:.0f} frames", fmt_ns(hashed),
                     "", f"{1e9 / hashed:,.1f} frames/s", "", "", "", ""))
    for size in SIZES:
        floor = f"floor/{size}"
        for frame in FRAMES:
            for key, label in PHASES:
                name = f"frame/{key}/{size}/{frame}"
                per = ""
                counters = figures[name][1] if name in figures else {}
                if counters.get("pixels"):
                    pixels = counters["pixels"]
                    per = f"{ns[name] / pixels:.3f} ns/px ({pixels:,.0f} px)"
                elif "covered_px" in counters:
                    per = f"{counters['covered_px']:,.0f} covered px, {counters['rim_px']:,.0f} rim px"
                elif "heap_allocs" in counters:
                    per = f"{counters['heap_allocs']:,.0f} heap allocations"
                if counters.get("drawing_threads"):
                    threads = int(counters["drawing_threads"])
                    per = (per + ", " if per else "") + f"{threads} thread{'s' if threads > 1 else ''}"
                add(f"{label} {size} frame {frame}", name, per, floor, f"floor {size}")
    # Phases against what bounds them, in the same run: the mesh as the frame meets it against
    # the mesh alone, the drawing on one thread against its bound; targets at 512x512 frame 500.
    against = [("mesh_in_frame", "mesh", "mesh {}: right after the frame's pixels against alone",
                "mesh alone", 1.15),
               ("paint_1t", "bound", "ground + drawing, 1 thread, {}: against its bound",
                "drawing's bound", 2)]
    for key, ref, label, ref_label, bound in against:
        for size in SIZES:
            for frame in FRAMES:
                target = ("<=", bound) if size == "512x512" and frame == 500 else None
                add(label.format(f"{size} frame {frame}"), f"frame/{key}/{size}/{frame}", "",
                    f"frame/{ref}/{size}/{frame}", ref_label, target)
    # Threads against one: the default's, with the targets, where it takes more than one thread;
    # elsewhere what two threads, set by ORBWICK_THREADS, would trade, without a target.
    for size in SIZES:
        for frame in FRAMES:
            default, one = f"frame/tick/{size}/{frame}", f"frame/tick_1t/{size}/{frame}"
            if default not in figures or one not in figures:
                continue
            threads = int(figures[default][1].get("drawing_threads", 1))
            many, wall, more = default, (">=", 2), ("<=", 1.3)
            if threads <= 1:
                many, threads, wall, more = f"frame/tick_2t/{size}/{frame}", 2, None, None
                if many not in figures:
                    continue
            add(f"tick {size} frame {frame}: wall time, 1 thread / {threads} threads", many,
                "", one, "tick, 1 thread", wall, r=ns[one] / ns[many])
            if many in cpu and one in cpu:
                add(f"tick {size} frame {frame}: processor time, {threads} threads / 1 thread",
                    many, "", one, "tick, 1 thread", more, r=cpu[many] / cpu[one])
    # The WebAssembly tick in headless Chromium against the native one-thread tick: at least 0.6
    # of native speed is a time at most 1 / 0.6 of native.
    for size in SIZES:
        add(f"WebAssembly tick in headless Chromium {size} frame 500 (page's clock)",
            f"web/tick/{size}/500", "", f"frame/tick_1t/{size}/500", "native tick, 1 thread",
            ("<=", 1 / 0.6))
    for size in SIZES:
        for frame in FRAMES:
            ours = f"frame/draw/{size}/{frame}"
            add(f"Cairo drawing {size} frame {frame}", f"cairo/{size}/{frame}", "", ours,
                "our drawing", (">=", 4))
    for n in POINT_COUNTS:
        ours = f"tri/ours/{n}"
        per = f"{ns[ours] / n:.0f} ns/pt" if ours in ns else ""
        # Growth with N: the cost per point relative to the cost per point at 250.
        add(f"our mesh, {n} points (construction + insertion)", ours, per,
            "tri/ours/250" if n != 250 else None, "ours at 250, per point" if n != 250 else "",
            scale=250 / n)
        lists = f"tri/ours_lists/{n}"
        add(f"our mesh + neighbour lists, {n} points", lists,
            f"{ns[lists] / n:.0f} ns/pt" if lists in ns else "", ours, "our mesh")
        for peer, label in (("cgal_sorted", "CGAL, spatial sort"),
                            ("cgal_in_order", "CGAL, given order"), ("qhull", "qhull")):
            name = f"tri/{peer}/{n}"
            add(f"{label}, {n} points", name, f"{ns[name] / n:.0f} ns/pt" if name in ns else "",
                ours, "our mesh", (">", 1) if n == 250 else None)
    for name in sorted(ns):
        if name.startswith("present/tick/"):
            size = name.split("/")[2]
            per = f"{1e9 / ns[name]:,.0f} presents/s"
            if name in cpu:
                cores = cpu[name] / ns[name]
                add(f"the program animating in a real window {size}", name,
                    per + f", {cores:.2f} cores", None, "", ("<=", 1.15), r=cores)
            else:
                add(f"the program animating in a real window {size}", name, per)
        if name.startswith("window/"):
            # The real program at its default pace, from outside (bench/window_pace.sh).
            where, size = name.split("/")[1:3]
            c = figures[name][1]
            server = "Xvfb" if where == "xvfb" else where
            per = f"{c['cores']:.3f} cores, {server} {c['server_cores']:.3f} cores"
            target = ("<=", 0.04) if name == "window/xvfb/512x512" else \
                ("<=", 0.15) if where == "sway" else None
            add(f"the program at its pace, {server}, {size}: cores", name, per, None, "",
                target, r=c["cores"])
            if "fps" in c:
                add(f"the program at its pace, {server}, {size}: frames a second / rate", name,
                    f"{c['fps']:.1f} fps of {c['rate']:.0f} Hz", None, "",
                    (">=", 0.98) if size == "512x512" else None, r=c["fps"] / c["rate"])
        if name.startswith("present/ours/"):
            size = name.split("/")[2]
            add(f"present through SDL2 {size}", name, f"{1e9 / ns[name]:,.0f} fps")
            drawn = f"present/ours_drawn/{size}"
            add(f"fill, then present once {size}", drawn,
                f"{1e9 / ns[drawn]:,.0f} fps" if drawn in ns else "", name, "our present")
            plain = f"present/memcpy/{size}"
            add(f"plain memcpy into the window surface {size}", plain,
                f"{1e9 / ns[plain]:,.0f} fps" if plain in ns else "", name, "our present")

    head = ("measurement", "wall ns", "process CPU ns", "per", "compared with", "ratio",
            "target", "met")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]

    def line(cells):
        out = []
        for i, c in enumerate(cells):
            out.append(str(c).rjust(widths[i]) if i in (1, 2, 5) else str(c).ljust(widths[i]))
        return "| " + " | ".join(out) + " |"

    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    print("\nratio = time of the row / time of what it is compared with (below 1: the row is faster);"
          "\nprocess CPU time where the row has it, wall time otherwise.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
