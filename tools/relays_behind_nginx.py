#!/usr/bin/env python3
"""Two relays behind Debian's nginx, which routes every room to its relay by the room's code: the
first relay opens rooms whose codes begin with 2 to H, the second those from J to Z, and nginx
sends /room/CODE to the relay of CODE's first sign and /room/NEW and the page to either. Then pairs
of headless games meet through nginx, each pair by its code, and the script shows which relay held
each room and that both games of every pair ended with one log. A demonstration, not a test.

Usage: tools/relays_behind_nginx.py build/shellduel-relay build/shellduel [--pairs 6]
"""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SHARES = ("23456789ABCDEFGH", "JKLMNPQRSTUVWXYZ")

CONFIG = """daemon off;
worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {work}/body;
    proxy_temp_path {work}/proxy;
    fastcgi_temp_path {work}/fastcgi;
    uwsgi_temp_path {work}/uwsgi;
    scgi_temp_path {work}/scgi;
    # The relay of a room, by the first sign of its code.
    map $uri $relay_of_room {{
        "~*^/room/[{first}][2-9A-Z]{{5}}$" first;
        "~*^/room/[{second}][2-9A-Z]{{5}}$" second;
        default either;
    }}
    upstream first {{ server 127.0.0.1:{port1}; }}
    upstream second {{ server 127.0.0.1:{port2}; }}
    upstream either {{ server 127.0.0.1:{port1}; server 127.0.0.1:{port2}; }}
    server {{
        listen 127.0.0.1:{port};
        location /room/ {{
            proxy_pass http://$relay_of_room;
            proxy_http_version 1.1;
            proxy_set_header Upgrade $http_upgrade;
            proxy_set_header Connection "upgrade";
            proxy_set_header Host $http_host;
            proxy_read_timeout 120s;
        }}
        location / {{
            proxy_pass http://either;
            proxy_set_header Host $http_host;
        }}
    }}
}}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("relay")
    parser.add_argument("game")
    parser.add_argument("--pairs", type=int, default=6)
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="shellduel_nginx_")
    processes = []
    try:
        relays = []
        for share in SHARES:
            # Behind the balancer every player comes from its address: the limits per address are
            # the balancer's to keep.
            relay = subprocess.Popen([arguments.relay, "127.0.0.1:0", "--code-signs", share,
                                      "--max-per-address", "100000"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            processes.append(relay)
            port = int(re.search(r"port (\d+)", relay.stdout.readline().decode()).group(1))
            relays.append((relay, port))
        port = free_port()
        with open(os.path.join(work, "nginx.conf"), "w", encoding="utf-8") as file:
            file.write(CONFIG.format(work=work, first=SHARES[0], second=SHARES[1], port1=relays[0][1],
                                     port2=relays[1][1], port=port))
        nginx = subprocess.Popen(["nginx", "-p", work, "-c", os.path.join(work, "nginx.conf")],
                                 stderr=subprocess.PIPE)
        processes.append(nginx)
        time.sleep(0.5)
        print(f"nginx on 127.0.0.1:{port}, relays on {relays[0][1]} (codes {SHARES[0][0]}..{SHARES[0][-1]}) "
              f"and {relays[1][1]} (codes {SHARES[1][0]}..{SHARES[1][-1]})")
        address = f"ws://127.0.0.1:{port}"
        games = []
        # The games keep their seats in rooms in a folder of the script's own.
        environment = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
        for pair in range(arguments.pairs):
            keys = os.path.join(work, f"opener{pair}.keys")
            with open(keys, "w", encoding="utf-8") as file:
                file.write("1\n\nY\n5\nN\n")
            opener = subprocess.Popen([arguments.game, "--headless", "--keys", keys, "--room", "NEW", "--relay",
                                       address, "--computer", "left", "--time", "12:00:07", "--log",
                                       os.path.join(work, f"opener{pair}.log")],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
            processes.append(opener)
            said = opener.stdout.readline().decode()
            found = re.search(r"room (\w{6}) is open", said)
            if not found:
                print(f"no room opened through nginx: {said!r} {opener.communicate()[1].decode()!r}")
                return 1
            code = found.group(1)
            friend_keys = os.path.join(work, f"friend{pair}.keys")
            with open(friend_keys, "w", encoding="utf-8") as file:
                file.write("N\n")
            friend = subprocess.Popen([arguments.game, "--headless", "--keys", friend_keys, "--room", code,
                                       "--relay", address, "--computer", "right", "--log",
                                       os.path.join(work, f"friend{pair}.log")],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
            processes.append(friend)
            games.append((pair, code, opener, friend))
        good = 0
        for pair, code, opener, friend in games:
            statuses = (opener.wait(timeout=60), friend.wait(timeout=60))
            with open(os.path.join(work, f"opener{pair}.log"), "rb") as one, \
                    open(os.path.join(work, f"friend{pair}.log"), "rb") as other:
                same = one.read() == other.read()
            held_by = "first" if code[0] in SHARES[0] else "second"
            print(f"room {code}: held by the {held_by} relay; games ended {statuses[0]}/{statuses[1]}, "
                  f"{'one log' if same else 'LOGS DIFFER'}")
            good += statuses == (0, 0) and same
        for relay, _ in relays:
            relay.terminate()
        for index, (relay, _) in enumerate(relays):
            log = relay.communicate(timeout=10)[1].decode()
            print(f"relay {index + 1} opened {log.count(' opened;')} rooms")
        print(f"{good} of {len(games)} pairs played a whole battle through nginx")
        return 0 if good == len(games) else 1
    finally:
        for process in processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
