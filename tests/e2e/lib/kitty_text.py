"""Prints the screen of a kitty that listens for remote control.

Usage: python3 kitty_text.py unix:/path/to/socket [--ansi]

Does what `kitty @ --to ADDRESS get-text [--ansi]` does, but in a few tens of
milliseconds instead of half a second, so that a test can look at the screen
after every key. Exits 1, printing nothing, while kitty does not answer.
"""

import json
import socket
import sys


def main() -> int:
    address = sys.argv[1]
    ansi = "--ansi" in sys.argv[2:]
    path = address[len("unix:"):] if address.startswith("unix:") else address
    command = {
        "cmd": "get-text",
        "version": [0, 14, 0],
        "no_response": False,
        "payload": {"extent": "screen", "ansi": ansi},
    }
    try:
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(20)
            s.connect(path)
            s.sendall(b"\x1bP@kitty-cmd" + json.dumps(command).encode() + b"\x1b\\")
            s.shutdown(socket.SHUT_WR)
            data = b""
            while True:
                chunk = s.recv(1 << 16)
                if not chunk:
                    break
                data += chunk
    except OSError:
        return 1
    start = data.find(b"\x1bP@kitty-cmd")
    end = data.rfind(b"\x1b\\")
    if start < 0 or end < start:
        return 1
    answer = json.loads(data[start + len(b"\x1bP@kitty-cmd"):end])
    if not answer.get("ok"):
        return 1
    sys.stdout.write(answer.get("data", ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
