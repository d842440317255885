#!/usr/bin/env python3
"""Measures the game in a window on a virtual X display (Xvfb), without changing the game.

    tools/measure_window.py [PROGRAM] [--runs N]

Prints, as medians of N runs:
  - start-up: from the program's exec to its first picture sent to the X server;
  - CPU use of every thread over 10 s while the game waits at its first question;
  - peak memory (VmHWM) after the questions and a few shots, with the software renderer and
    with SDL's own choice of renderer;
  - key-press to echoed-character latency: from the X server's fake key press to the next
    picture the game sends.

The times come from strace's timestamps of the program's own requests to the X server (the
MIT-SHM put-image request that shows a frame, the XTEST request that presses a key), so the
program runs unchanged; strace adds a little to every traced call. Needs Xvfb, xdotool,
xdpyinfo and strace.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOFTWARE = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}


def free_display():
    for number in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    sys.exit("no free X display number")


def opcode(display, extension):
    out = subprocess.run(["xdpyinfo", "-display", display, "-queryExtensions"], capture_output=True,
                         text=True, check=True).stdout
    match = re.search(rf"{extension}\s+\(opcode: (\d+)", out)
    if not match:
        sys.exit(f"the X server has no {extension}")
    return int(match.group(1))


def octal(number):
    return "\\\\" + format(number, "o")


class Game:
    """The program in a window, optionally under strace, with the environment given."""

    def __init__(self, program, display, extra_env, trace_file=None):
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", **extra_env)
        command = [program, "--time", "12:00:07"]
        if trace_file:
            command = ["strace", "-f", "-ttt", "-s", "64", "-e", "trace=execve,writev", "-o", trace_file] + command
        self.launched = time.time()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.display = display
        self.window = None

    def pid(self):
        """The game's own process id (strace's child when traced)."""
        for _ in range(200):
            children = subprocess.run(["pgrep", "-P", str(self.process.pid)], capture_output=True,
                                      text=True).stdout.split()
            if not children:
                name = open(f"/proc/{self.process.pid}/comm").read().strip()
                if name != "strace":
                    return self.process.pid
            else:
                return int(children[0])
            time.sleep(0.01)
        sys.exit("the game did not start")

    def wait_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "SHELLDUEL"],
                             env=dict(os.environ, DISPLAY=self.display), capture_output=True, text=True,
                             timeout=60).stdout.split()
        self.window = out[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=10)

    def enter(self, text):
        """Types the text, then Enter."""
        env = dict(os.environ, DISPLAY=self.display)
        if text:
            subprocess.run(["xdotool", "type", "--delay", "30", text], env=env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)

    def key(self, name, trace_file=None):
        command = ["xdotool", "key", name]
        if trace_file:
            command = ["strace", "-ttt", "-s", "64", "-e", "trace=writev", "-o", trace_file] + command
        subprocess.run(command, env=dict(os.environ, DISPLAY=self.display), check=True)

    def stop(self):
        pid = self.pid()
        if pid != self.process.pid:
            os.kill(pid, 15)
        self.process.terminate()
        self.process.wait(timeout=10)


def trace_times(trace_file, pattern):
    times = []
    if not os.path.exists(trace_file):
        return times
    with open(trace_file, errors="replace") as trace:
        for line in trace:
            if re.search(pattern, line):
                times.append(float(line.split()[1] if line.split()[0].isdigit() else line.split()[0]))
    return times


def exec_time(trace_file):
    with open(trace_file, errors="replace") as trace:
        for line in trace:
            if "execve(" in line:
                return float(line.split()[1])
    sys.exit("no exec in the trace")


def wait_for(predicate, timeout=30.0):
    due = time.time() + timeout
    while time.time() < due:
        value = predicate()
        if value:
            return value
        time.sleep(0.01)
    return None


def cpu_ticks(pid):
    ticks = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        fields = open(f"/proc/{pid}/task/{task}/stat").read().rsplit(")", 1)[1].split()
        name = open(f"/proc/{pid}/task/{task}/comm").read().strip()
        ticks[f"{name}/{task}"] = int(fields[11]) + int(fields[12])
    return ticks


def vm_hwm_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/shellduel")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    for tool in ("Xvfb", "xdotool", "xdpyinfo", "strace"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scratch = tempfile.mkdtemp(prefix="shellduel-measure-")
    try:
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}")):
            sys.exit("Xvfb did not start")
        time.sleep(0.5)
        put_image = rf'iov_base="{octal(opcode(display, "MIT-SHM"))}\\3\\n\\0'
        key_press = rf'{octal(opcode(display, "XTEST"))}\\2\\t\\0\\2'
        clock_ticks = os.sysconf("SC_CLK_TCK")

        startups = []
        latencies = []
        for run in range(args.runs):
            trace = os.path.join(scratch, f"game{run}.trace")
            game = Game(program, display, SOFTWARE, trace)
            try:
                first = wait_for(lambda: trace_times(trace, put_image))
                startups.append(first[0] - exec_time(trace))
                game.wait_window()
                time.sleep(1.0)
                for press in range(10):
                    key_trace = os.path.join(scratch, f"key{run}_{press}.trace")
                    game.key("1" if press % 2 == 0 else "BackSpace", key_trace)
                    pressed = trace_times(key_trace, key_press)[0]
                    shown = wait_for(lambda: [t for t in trace_times(trace, put_image) if t > pressed], 5.0)
                    if shown:
                        latencies.append(shown[0] - pressed)
                    time.sleep(0.2)
            finally:
                game.stop()

        idle = []
        threads = {}
        for run in range(max(1, args.runs // 2)):
            game = Game(program, display, SOFTWARE)
            try:
                game.wait_window()
                time.sleep(2.0)
                pid = game.pid()
                before = cpu_ticks(pid)
                time.sleep(10.0)
                after = cpu_ticks(pid)
                idle.append(sum(after.values()) - sum(before.values()))
                for name in after:
                    threads.setdefault(name.split("/")[0], []).append(after[name] - before.get(name, 0))
            finally:
                game.stop()

        peaks = {}
        idle_in_battle = []
        for label, env in (("software renderer", SOFTWARE), ("SDL's own renderer", {})):
            values = []
            for run in range(max(1, args.runs // 2)):
                game = Game(program, display, env)
                try:
                    game.wait_window()
                    pid = game.pid()
                    # Blue background, the instructions, steady wind; then four shots that dig
                    # craters, each given time to fly.
                    for answer in ("1", "", "N"):
                        game.enter(answer)
                        time.sleep(0.5)
                    time.sleep(1.0)
                    for _ in range(4):
                        game.enter("45,60")
                        time.sleep(2.0)
                    values.append(vm_hwm_kb(pid))
                    if env is SOFTWARE:
                        before = cpu_ticks(pid)
                        time.sleep(10.0)
                        idle_in_battle.append(sum(cpu_ticks(pid).values()) - sum(before.values()))
                finally:
                    game.stop()
            peaks[label] = values

        print(f"start-up to the first picture: median {statistics.median(startups) * 1000:.0f} ms "
              f"(runs: {', '.join(f'{s * 1000:.0f}' for s in startups)})")
        print(f"idle at the first question: median {statistics.median(idle) / clock_ticks / 10 * 100:.2f}% of one core "
              f"over 10 s (runs: {idle} ticks of 1/{clock_ticks} s)")
        for name, values in sorted(threads.items()):
            print(f"    thread {name}: {values} ticks")
        print(f"idle at a shot entry in battle: median "
              f"{statistics.median(idle_in_battle) / clock_ticks / 10 * 100:.2f}% of one core over 10 s "
              f"(runs: {idle_in_battle} ticks)")
        for label, values in peaks.items():
            print(f"peak memory with the {label}: median {statistics.median(values) / 1024:.1f} MB "
                  f"(runs: {', '.join(f'{v / 1024:.1f}' for v in values)})")
        if latencies:
            ms = sorted(latency * 1000 for latency in latencies)
            print(f"key press to the echoed picture: median {statistics.median(ms):.1f} ms, "
                  f"largest {ms[-1]:.1f} ms, over {len(ms)} presses; "
                  f"{statistics.median(ms) / (1000 / 60):.2f} frames of 1/60 s")
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
