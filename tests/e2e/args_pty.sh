#!/usr/bin/env bash
# The command line, against the built game in a terminal of its own (a pty):
# --help and --version print to standard output and end with status 0, any
# other argument is one line on standard error and status 2; in every case
# nothing is drawn (no terminal sequence at all) and the terminal's settings
# are as they were.
# Usage: bash tests/e2e/args_pty.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@" python3
screen() { echo "(no screen: the game runs in a pty of the test's own)"; }

python3 - "$VQZ" "$WORK" <<'PY' || fail "see above"
import os, pty, select, subprocess, sys, termios, time

vqz, work = sys.argv[1], sys.argv[2]
HELP = "help"  # standard output holds the usage text: checked by its parts
cases = [
    # arguments, status, standard output, standard error
    (["--version"], 0, "vqz v1.0.0-pre2\r\n", ""),
    (["--help"], 0, HELP, ""),
    (["--bogus"], 2, "", "vqz: unknown argument '--bogus' (vqz --help lists the options)\n"),
    (["--version", "x\x1b[2J"], 2, "",
     "vqz: unknown argument 'x\\x1b[2J' (vqz --help lists the options)\n"),
    (["--help=1"], 2, "", "vqz: no value is taken by '--help=1' (vqz --help lists the options)\n"),
]
failed = False
for args, status, out, err in cases:
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    game = subprocess.Popen([vqz] + args, cwd=work, stdin=slave, stdout=slave,
                            stderr=subprocess.PIPE, start_new_session=True)
    drawn = b""
    end = time.monotonic() + 5
    while game.poll() is None and time.monotonic() < end:
        if select.select([master], [], [], 0.05)[0]:
            drawn += os.read(master, 65536)
    if game.poll() is None:
        game.kill()  # a game that starts waits for the terminal's answer
    got_err = game.stderr.read().decode()
    game.wait()
    while select.select([master], [], [], 0.05)[0]:
        try:
            drawn += os.read(master, 65536)
        except OSError:
            break
    shown = drawn.decode(errors="replace")
    problems = []
    if game.returncode != status:
        problems.append(f"status {game.returncode}, want {status}")
    if out == HELP:
        for part in ["Usage: vqz", "Ctrl+C", "Main menu", "VQZ_KEYS", "VQZ_SETTLE_MS",
                     "VQZ_SEED", "VQZ_ENDPOINT", "VQZ_COLORS", "./file/userdata.txt",
                     "./strings/"]:
            if part not in shown:
                problems.append(f"usage text without {part!r}")
    elif shown != out:
        problems.append(f"standard output {shown!r}, want {out!r}")
    if "\x1b" in shown:
        problems.append("a terminal sequence was drawn")
    if got_err != err:
        problems.append(f"standard error {got_err!r}, want {err!r}")
    if termios.tcgetattr(slave) != before:
        problems.append("the terminal's settings changed")
    os.close(master)
    os.close(slave)
    for p in problems:
        print(f"{args!r}: {p}", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY
pass
