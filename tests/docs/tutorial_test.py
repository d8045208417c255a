#!/usr/bin/env python3
"""Runs the tutorial of README.md as it is written and compares what the
program prints with the output the guide shows, so the guide cannot drift
from the program.

  tutorial_test.py PROGRAM SOURCE_DIR            run and compare
  tutorial_test.py PROGRAM SOURCE_DIR --update   rewrite the guide's outputs

The guide marks what is run: a block fenced ```sh tutorial is one step, run
with bash (-e) in one scratch folder shared by all steps, with the program's
folder first on PATH and SOURCES naming the source tree; the block fenced
```text output right after it is what the step prints (standard output and
errors together). A block fenced ```sh tutorial-background is started, left
running until it has printed its first line, then ended with Ctrl-C (SIGINT).

In a shown output, <word> stands for any run of non-blank characters (a
clock time, a duration, a port). --update keeps every shown line that still
matches and writes the program's line in place of any other."""
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FENCE = re.compile(r"^```(\S*)(?: (\S+))?$")


def blocks(lines):
    """(kind, first line index, last line index + 1) of every fenced block."""
    out, i = [], 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m and m.group(1):
            j = i + 1
            while j < len(lines) and lines[j] != "```":
                j += 1
            out.append(((m.group(1) + " " + (m.group(2) or "")).strip(), i + 1, j))
            i = j + 1
        else:
            i += 1
    return out


def steps(lines):
    """(command block, output block or None) for every step of the tutorial."""
    found = blocks(lines)
    out = []
    for n, (kind, first, end) in enumerate(found):
        if kind not in ("sh tutorial", "sh tutorial-background"):
            continue
        following = found[n + 1] if n + 1 < len(found) else None
        # The output block belongs to the step when only blank lines lie between.
        if (following and following[0] == "text output"
                and all(not l.strip() for l in lines[end + 1:following[1] - 1])):
            out.append(((kind, first, end), following))
        else:
            out.append(((kind, first, end), None))
    return out


def pattern(shown):
    parts = re.split(r"(<[a-z][a-z ]*>)", shown)
    return re.compile("".join(r"\S+" if re.fullmatch(r"<[a-z][a-z ]*>", p) else re.escape(p) for p in parts) + r"\Z")


def run(script, background, env, cwd, lines_before_stop=1):
    if not background:
        done = subprocess.run(["bash", "-e", "-c", script], env=env, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        return done.returncode, done.stdout.decode("utf-8", "replace")
    log = open(os.path.join(cwd, ".background.log"), "w+b")
    # The guide's port may be taken here: any free one will do.
    process = subprocess.Popen(["bash", "-c", "exec " + script.strip().replace("--serve 8080", "--serve 0")],
                               env=env, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
    # Stopped once it has printed the lines it should before Ctrl-C. Only when those are not known (the
    # guide is being rewritten) does a pause of two seconds after some output stop it: a slow machine
    # must not cut a checked run short.
    deadline, seen, still_since = time.time() + 60, 0, time.time()
    while time.time() < deadline:
        count = open(log.name, "rb").read().count(b"\n")
        if count >= lines_before_stop or (lines_before_stop >= 99 and count and time.time() - still_since > 2):
            break
        if count != seen:
            seen, still_since = count, time.time()
        time.sleep(0.1)
    process.send_signal(signal.SIGINT)
    status = process.wait(timeout=30)
    text = open(log.name, "rb").read().decode("utf-8", "replace")
    os.unlink(log.name)
    return status, re.sub(r"(http://127\.0\.0\.1:)\d+", r"\g<1>8080", text)


def main():
    program, sources = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    update = "--update" in sys.argv[3:]
    guide = sources / "README.md"
    lines = guide.read_text(encoding="utf-8").split("\n")
    help_text = subprocess.run([str(program), "--help"], stdout=subprocess.PIPE).stdout.decode()
    if "import-osm" not in help_text:
        print("this build has no import-osm; the tutorial needs it")
        return 77
    env = dict(os.environ, PATH=str(program.parent) + os.pathsep + os.environ.get("PATH", ""),
               SOURCES=str(sources), LC_ALL="C.UTF-8", COLUMNS="120")
    scratch = tempfile.mkdtemp(prefix="sb-tutorial-")
    failures, replacements = [], []
    try:
        for (kind, first, end), shown in steps(lines):
            script = "\n".join(lines[first:end])
            expected = lines[shown[1]:shown[2]] if shown else []
            # A step in the background is stopped once it has printed all but its last line.
            status, text = run(script, kind.endswith("background"), env, scratch, len(expected) - 1 if expected else 99)
            text = text.replace(scratch, "<folder>").replace("\r\n", "\n")
            actual = text.rstrip("\n").split("\n") if text.strip() else []
            if status != 0 and not kind.endswith("background"):
                failures.append("README.md:%d: the step ended with status %d:\n%s\n%s" %
                                (first, status, script, "\n".join(actual)))
                continue
            same = len(expected) == len(actual) and all(pattern(e).match(a) for e, a in zip(expected, actual))
            if same:
                continue
            if update:
                kept = [e if e is not None and pattern(e).match(a) else a for e, a in
                        zip(expected + [None] * len(actual), actual)]
                replacements.append((shown, kept, end))
            else:
                failures.append("README.md:%d: the step prints other than the guide shows.\n%s\n"
                                "--- shown\n%s\n--- printed\n%s" %
                                (first, script, "\n".join(expected), "\n".join(actual)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if update:
        for shown, kept, end in reversed(replacements):
            if shown:
                lines[shown[1]:shown[2]] = kept
            else:
                lines[end + 1:end + 1] = ["", "```text output"] + kept + ["```"]
        guide.write_text("\n".join(lines), encoding="utf-8")
        print("README.md: %d output%s rewritten" % (len(replacements), "" if len(replacements) == 1 else "s"))
        return 0
    for f in failures:
        print(f, end="\n\n")
    steps_run = len(steps(lines))
    print("%d of %d tutorial steps as the guide shows them" % (steps_run - len(failures), steps_run))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
