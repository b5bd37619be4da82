#!/usr/bin/env python3
"""Two HTTP proxies (Debian's tinyproxy) on 127.0.0.1 for the proxy tests.

  proxy_server.py start STATE_DIR   writes STATE_DIR/ports ("open N",
                                    "auth N", "dead N"), STATE_DIR/pids and
                                    the proxies' logs open.log and auth.log
  proxy_server.py stop STATE_DIR

"open" forwards anything and tunnels CONNECT to any port; "auth" demands
Basic authentication (user "parlo", password "mind") before it does.
Both add "Via: 1.1 parlomind-test-proxy" to what they forward. "dead" is a
port nothing listens on. The proxies stop by themselves after an hour.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

LIFETIME_SECONDS = 3600


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def start(state_dir):
    stop(state_dir)
    os.makedirs(state_dir, exist_ok=True)
    tinyproxy = shutil.which("tinyproxy") or "/usr/bin/tinyproxy"
    if not os.path.exists(tinyproxy):
        print("tinyproxy is not installed (scripts/install-packages)", file=sys.stderr)
        return 1
    ports, pids = {}, []
    for name, extra in (("open", ""), ("auth", "BasicAuth parlo mind\n")):
        port = free_port()
        log = os.path.join(state_dir, name + ".log")
        open(log, "w").close()
        conf = os.path.join(state_dir, name + ".conf")
        with open(conf, "w") as f:
            f.write("Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile \"%s\"\nLogLevel Info\n"
                    "ViaProxyName \"parlomind-test-proxy\"\nTimeout 120\nMaxClients 50\n%s" % (port, log, extra))
        # `timeout` ends the proxy if the stop step never comes.
        proc = subprocess.Popen(["timeout", str(LIFETIME_SECONDS), tinyproxy, "-d", "-c", conf],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        pids.append(proc.pid)
        ports[name] = port
    with open(os.path.join(state_dir, "pids"), "w") as f:
        f.write(" ".join(str(p) for p in pids) + "\n")
    ports["dead"] = free_port()
    deadline = time.time() + 10
    while not all(listening(ports[n]) for n in ("open", "auth")):
        if time.time() > deadline:
            print("the proxies did not start", file=sys.stderr)
            stop(state_dir)
            return 1
        time.sleep(0.1)
    with open(os.path.join(state_dir, "ports"), "w") as f:
        for name in ("open", "auth", "dead"):
            f.write("%s %d\n" % (name, ports[name]))
    print("proxies: " + ", ".join("%s %d" % kv for kv in sorted(ports.items())))
    return 0


def stop(state_dir):
    path = os.path.join(state_dir, "pids")
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        pids = [int(p) for p in f.read().split()]
    for pid in pids:
        try:
            os.killpg(pid, signal.SIGTERM)  # the session of `timeout` and its proxy
        except OSError:
            pass
    os.remove(path)
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "start":
        sys.exit(start(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] == "stop":
        sys.exit(stop(sys.argv[2]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
