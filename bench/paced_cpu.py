#!/usr/bin/env python3
"""Processor time per wall second of the game paced at 60 frames a second.

Runs vellamor-autoplay headless with --pace 16 on two scenes, the busiest local battle (three
cards a side, side 0 played by the steady attacking input) and the title menu, each at the
rasterizer's default thread count and on one core (taskset: the kit then draws on one
thread), the two runs interleaved so that the machine's other work touches both alike.

Figures per run: the whole run's user + system seconds over its wall seconds (start-up
included, from wait4), and the steady part: the process's CPU ticks read from /proc from
--skip seconds on until its last sample before it ends (the loading of the start left out).
The median over --runs runs is printed; nothing is asserted.

Before the scenes and after them it prints how much the host's other tenants take of the
caches at that moment: the time of a copy of one 640x480 frame (1.2 MB) back to back and after
a 15 ms sleep. Where the second is several times the first, little of what a frame touched is
still cached by the next one, and every build's paced figure is higher by much the same share.

    bench/paced_cpu.py [--autoplay build/bin/vellamor-autoplay] [--vs OTHER_AUTOPLAY] [--runs 3]
                       [--battle-frames 1200] [--title-frames 600] [--skip 3] [--cpu N] [--window]

With --window every scene also runs through the window backend (vellamor-autoplay --window, at
the default threads) on an X display: an Xvfb the script starts for itself with -displayfd
(software OpenGL, no hints set), and a third scene, "game", is the title of the game itself
(build/game/vellamor, as a player starts it, in its own data home) for as long as the title's
frames last, then closed. Their rows stand beside the headless ones.

With --online (each build's bench_online_home beside its autoplay prepares the data homes) two
more scenes run against a vellamor-lobbyd of each build's own: "lobby", a player who creates a
lobby and waits in it alone for as long as the battle's frames last, and "online", the host of
a battle against a second game (the guest, run beside it and not measured), both paced, from
the title through the lobby and the party selection into a battle of steady attacks. Headless
and, with --window, in the window.

With --vs a second build (another tree's vellamor-autoplay) runs in turn with the first, run
for run, so that the two builds' figures are taken under the same load. On a shared host whose
other tenants come and go, two runs a minute apart can differ by half; --together then starts
the two builds' battles at the same moment (default threads), --runs times, the order of the
starts swapped each time, and prints each pair's steady figures and their ratio A/B, and the
median ratio: both builds meet the same neighbours.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LOCAL_SPEC = "CHR_FENNORY:20,CHR_WIBBO:20,CHR_UDRIK:20 vs CHR_ZUBBI:20,CHR_JUVESSA:20,CHR_YVREK:20"
TICK = os.sysconf("SC_CLK_TCK")


def steady_attacking_input(start, until):
    """The input of tests/e2e/battle_input.h's SteadyAttackingInput: every 45 frames Cancel, Up,
    Decide, Down, Down, Decide, an attack that every command menu takes whenever it opens."""
    lines = []
    for f in range(start, until, 45):
        for offset, key in ((0, "X"), (6, "Up"), (12, "Z"), (18, "Down"), (24, "Down"), (30, "Z")):
            lines.append(f"{f + offset} key {key} down")
            lines.append(f"{f + offset + 2} key {key} up")
    return "\n".join(lines) + "\n"


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def game_folder(autoplay):
    """The data tree vellamor-autoplay plays from: its own folder, or the "game" folder beside it
    (build/bin next to build/game); None where neither holds one. Without it the battle still
    runs, with no pictures, and costs a third less: a comparison would mean nothing."""
    own = os.path.dirname(os.path.abspath(autoplay))
    for folder in (own, os.path.join(os.path.dirname(own), "game")):
        if os.path.isdir(os.path.join(folder, "texture")):
            return folder
    return None


def run_once(command, skip, env=None, limit=None):
    """One run to its end; with `limit`, closed (SIGTERM: the window is closed) after that many
    seconds. The steady part ends at the last sample before the close."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    first = last = None
    closed = False
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        now = time.monotonic()
        if limit is not None and now - start >= limit and not closed:
            process.send_signal(signal.SIGTERM)
            closed = True
            continue
        try:
            ticks = cpu_ticks(process.pid)
        except (OSError, IndexError, ValueError):
            ticks = None
        if ticks is not None and now - start >= skip:
            if first is None:
                first = (now, ticks)
            last = (now, ticks)
        time.sleep(0.1)
    if not pid:
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    total = (usage.ru_utime + usage.ru_stime) / wall
    steady = None
    if first and last and last[0] - first[0] > 1.0:
        steady = (last[1] - first[1]) / TICK / (last[0] - first[0])
    code = os.waitstatus_to_exitcode(status)
    if closed and code == -signal.SIGTERM:
        code = 0
    return {"status": code, "wall": wall,
            "cpu": usage.ru_utime + usage.ru_stime, "total": total, "steady": steady}


def cache_probe(rounds=60):
    """Median microseconds of a 1.2 MB copy done back to back, and done after a 15 ms sleep."""
    source = bytearray(640 * 480 * 4)
    target = bytearray(len(source))

    def median_us(sleep):
        times = []
        for _ in range(rounds):
            if sleep:
                time.sleep(0.015)
            start = time.perf_counter_ns()
            target[:] = source
            times.append((time.perf_counter_ns() - start) / 1000)
        return statistics.median(times)

    median_us(False)
    return median_us(False), median_us(True)


def print_cache_probe(when):
    warm, slept = cache_probe()
    print(f"host, {when}: a 1.2 MB copy takes {warm:.0f} us back to back, {slept:.0f} us after a 15 ms sleep "
          f"({slept / warm:.1f}x)")


T0 = 1007  # the title's first frame after the splash


def taps(frame, keys, gap=8):
    lines = []
    for key in keys:
        lines.append(f"{frame} key {key} down\n{frame + 2} key {key} up\n")
        frame += gap
    return "".join(lines), frame


def first_visit(name):
    """The title's Multiplayer on slot 1, the first visit's greeting, the name typed, the first
    card as the avatar: the menu (as the online e2e tests play it). Script and the menu's frame."""
    text, f = taps(T0 + 10, ["Down", "Z", "Z"], 5)
    for at, key in ((100, "Z"), (125, "Z")):
        text += taps(f + at, [key])[0]
    text += f"{f + 135} text {name}\n"
    for at, key in ((140, "Return"), (155, "Z"), (185, "Z")):
        text += taps(f + at, [key])[0]
    return text, f + 220


def online_scripts(frames):
    """The inputs of the lobby scene (one player) and of the online battle (host, guest)."""
    host, menu = first_visit("Aster")
    guest, _ = first_visit("Bryn")
    # The host creates a lobby without a password: the form opens on "Create game".
    created_text, h = taps(menu, ["Z", "Z"])
    lobby = host + created_text
    host += created_text
    # The guest searches, takes the lobby's row, waits in the room and says it is ready.
    g_text, g = taps(menu, ["Down"])
    guest += g_text
    g_text, g = taps(h + 60, ["Z"])
    guest += g_text
    g_text, g = taps(g + 60, ["Z"])
    guest += g_text
    room = g + 160
    guest += taps(room + 20, ["Z"])[0]
    for f in range(room + 80, room + 1280, 40):
        host += taps(f, ["Z"])[0]
    party = ["Z", "Z", "Down", "Z", "Down", "Z", "Down", "Z", "Down", "Z", "Down", "Z"]
    host += "after party\n" + taps(30, party[1:], 10)[0]
    guest_party, end = taps(30, party, 10)
    guest += "after party\n" + guest_party
    battle = end + 430
    host += steady_attacking_input(battle, battle + frames)
    guest += steady_attacking_input(battle, battle + frames)
    return lobby, host, guest


def start_lobbyd(folder, build, label):
    lobbyd = os.path.join(game_folder(build), "vellamor-lobbyd")
    process = subprocess.Popen([lobbyd, "--port", "0", "--db", os.path.join(folder, f"lobbyd-{label}.db")],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    prefix = "listening on 127.0.0.1:"
    if not line.startswith(prefix):
        process.kill()
        sys.exit(f"paced_cpu.py: {lobbyd} did not start")
    return process, int(line[len(prefix):])


def online_home(build, home, user, port):
    helper = os.path.join(os.path.dirname(os.path.abspath(build)), "bench_online_home")
    subprocess.run([helper, home, str(user), str(port)], check=True)


def start_xvfb():
    """An X server of the script's own on a free display number: (process, display)."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        process.kill()
        sys.exit("paced_cpu.py: Xvfb did not start (scripts/install-deps installs it)")
    return process, ":" + number.decode().strip()


def run_together(args, battle, folder):
    """The battle of both builds at once, --runs times: each pair's steady figures and ratio."""
    paths = {"A": os.path.abspath(args.autoplay), "B": os.path.abspath(args.vs)}
    for label, path in paths.items():
        print(f"{label}: {path}")
    print(f"the two battles at once, default threads, {args.runs} pairs, steady part from {args.skip:g} s")
    ratios = []
    for run in range(args.runs):
        order = ["A", "B"] if run % 2 == 0 else ["B", "A"]
        processes = {}
        for label in order:
            home = os.path.join(folder, f"home-together-{label}-{run}")
            command = [paths[label], "--data-home", home, "--pace", "16"] + battle
            processes[label] = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(args.skip)
        # Both are sampled together until the first of them ends.
        first = {label: (time.monotonic(), cpu_ticks(p.pid)) for label, p in processes.items()}
        last = dict(first)
        while all(p.poll() is None for p in processes.values()):
            try:
                last = {label: (time.monotonic(), cpu_ticks(p.pid)) for label, p in processes.items()}
            except (OSError, IndexError, ValueError):
                break
            time.sleep(0.1)
        for label, p in processes.items():
            if p.wait() != 0:
                print(f"together {label} run {run}: exit {p.returncode}", file=sys.stderr)
        steady = {label: (last[label][1] - first[label][1]) / TICK / max(last[label][0] - first[label][0], 1e-9)
                  for label in processes}
        if steady["B"] > 0:
            ratios.append(steady["A"] / steady["B"])
        print(f"pair {run}: A {steady['A']:.3f}  B {steady['B']:.3f}  A/B "
              f"{steady['A'] / steady['B'] if steady['B'] > 0 else float('nan'):.3f}")
    print(f"median A/B {statistics.median(ratios) if ratios else float('nan'):.3f}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--autoplay", default=os.path.join(here, "..", "build", "bin", "vellamor-autoplay"))
    parser.add_argument("--vs", default=None, help="a second build's vellamor-autoplay, run in turn with the first")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--battle-frames", type=int, default=1200)
    parser.add_argument("--title-frames", type=int, default=600)
    parser.add_argument("--skip", type=float, default=3.0, help="seconds of start-up left out of the steady figure")
    parser.add_argument("--cpu", type=int, default=None, help="the processor of the one-core runs")
    parser.add_argument("--together", action="store_true", help="with --vs: the two builds' battles run at once")
    parser.add_argument("--online", action="store_true",
                        help="also an idle online lobby and an online battle, each build with a lobbyd of its own")
    parser.add_argument("--window", action="store_true",
                        help="also through the window backend, on an Xvfb of its own, and the game's own title")
    args = parser.parse_args()
    if args.together and not args.vs:
        parser.error("--together compares two builds: give --vs")
    for path in [args.autoplay] + ([args.vs] if args.vs else []):
        if game_folder(path) is None:
            parser.error(f"{path}: no data tree in its folder or in a game folder beside it")

    xvfb = None
    window_env = None
    if args.window:
        xvfb, display = start_xvfb()
        window_env = dict(os.environ, DISPLAY=display)
        for hint in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
            window_env.pop(hint, None)
    try:
        return measure(args, window_env)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


def measure(args, window_env):
    allowed = sorted(os.sched_getaffinity(0))
    one_core = str(args.cpu if args.cpu is not None else allowed[-1])
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "input.txt")
        with open(script, "w") as out:
            out.write(steady_attacking_input(60, args.battle_frames))
        scenes = {
            "battle": ["--local-battle", LOCAL_SPEC, "--input", script, "--frames", str(args.battle_frames)],
            "title": ["--frames", str(args.title_frames)],
        }
        kinds = ["default", "one"] + (["window"] if window_env else [])
        if window_env:
            scenes["game"] = []
        services = {}
        if args.online:
            lobby, host, guest = online_scripts(args.battle_frames)
            for name, text in (("lobby", lobby), ("host", host), ("guest", guest)):
                with open(os.path.join(folder, f"{name}.txt"), "w") as out:
                    out.write(text)
            menu = first_visit("x")[1]
            scenes["lobby"] = ["--input", os.path.join(folder, "lobby.txt"), "--frames",
                               str(menu + 200 + args.battle_frames)]
            # The battle begins about 950 frames after the menu.
            scenes["online"] = ["--input", os.path.join(folder, "host.txt"), "--frames",
                                str(menu + 1100 + args.battle_frames)]
        if args.together:
            return run_together(args, scenes["battle"], folder)
        builds = [("A", os.path.abspath(args.autoplay))] + ([("B", os.path.abspath(args.vs))] if args.vs else [])
        for label, path in builds:
            print(f"{label}: {path}")
        print(f"{len(allowed)} processors, one-core runs on cpu {one_core}, {args.runs} runs each, "
              f"steady part from {args.skip:g} s")
        print_cache_probe("before")
        print(f"{'scene':8} {'build':6} {'threads':8} {'cpu s':>8} {'wall s':>8} {'cpu/wall':>9} {'steady':>8}  (medians)")
        if args.online:
            for label, path in builds:
                services[label] = start_lobbyd(folder, path, label)
        user = 42000
        for name, scene in scenes.items():
            scene_kinds = ["window"] if name == "game" else [k for k in kinds if k != "one"] if name in (
                "lobby", "online") else kinds
            # An online scene's steady part leaves out the way to the lobby (about 25 s), and the
            # battle's the way to the battle.
            skip = {"lobby": (T0 + 600) * 0.016, "online": (first_visit("x")[1] + 1100) * 0.016}.get(name, 0) + args.skip
            results = {(label, kind): [] for label, _ in builds for kind in scene_kinds}
            for run in range(args.runs):
                for label, path in builds:
                    for kind in scene_kinds:
                        home = os.path.join(folder, f"home-{name}-{label}-{kind}-{run}")
                        env, limit = None, None
                        command = [path, "--data-home", home, "--pace", "16"] + scene
                        if kind == "one":
                            command = ["taskset", "-c", one_core] + command
                        if kind == "window":
                            command.append("--window")
                            env = window_env
                        if name == "game":
                            # The game itself, as a player starts it: its own data home, its own
                            # frame limiter, closed once the title's frames would have passed.
                            command = [os.path.join(game_folder(path), "vellamor")]
                            env = dict(window_env, XDG_DATA_HOME=home)
                            limit = args.title_frames * 0.016
                        partner = None
                        if name in ("lobby", "online"):
                            port = services[label][1]
                            user += 2
                            online_home(path, home, user, port)
                        if name == "online":
                            guest_home = home + "-guest"
                            online_home(path, guest_home, user + 1, port)
                            partner_command = [path, "--data-home", guest_home, "--pace", "16", "--input",
                                               os.path.join(folder, "guest.txt")] + scene[2:]
                            if kind == "window":
                                partner_command.append("--window")
                            partner = subprocess.Popen(partner_command, stdout=subprocess.DEVNULL,
                                                       stderr=subprocess.DEVNULL, env=env)
                        result = run_once(command, skip, env, limit)
                        if partner:
                            partner.kill()
                            partner.wait()
                        if result["status"] != 0:
                            print(f"{name} {label} {kind}: exit {result['status']}", file=sys.stderr)
                        results[(label, kind)].append(result)
            for label, _ in builds:
                for kind in [k for k in ("one", "default", "window") if k in scene_kinds]:
                    rs = results[(label, kind)]
                    def med(key):
                        values = [r[key] for r in rs if r[key] is not None]
                        return statistics.median(values) if values else float("nan")

                    # A run shorter than --skip has no steady part: its figure prints as nan.
                    print(f"{name:8} {label:6} {kind:8} {med('cpu'):8.2f} {med('wall'):8.2f} {med('total'):9.3f} "
                          f"{med('steady'):8.3f}")
        print_cache_probe("after")
        for process, _ in services.values():
            process.terminate()
            process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
