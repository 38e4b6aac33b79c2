#!/usr/bin/env bash
# Files and arguments from outside, against the built game in a terminal of
# its own (a pty). First, crafted recordings and arguments that the game
# refuses: status 2 before the terminal is touched (nothing at all drawn),
# and the one line on standard error shows the file's texts as text: no
# ESC, no BEL, no C1 control, and cut to a readable length. Then the places
# --record may be pointed at: refused ones (status 2, one line naming the
# file, the file as it was) and taken ones (a new file of mode 0600 holding
# the game; a FIFO whose reader leaves mid-game stops the recording, not
# the game).
# Usage: bash tests/e2e/outside_input_pty.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@" python3
screen() { echo "(no screen: the game runs in a pty of the test's own)"; }

python3 - "$VQZ" "$WORK" <<'PY' || fail "see above"
import fcntl, os, pty, re, select, stat, subprocess, sys, termios, time

vqz, work = sys.argv[1], sys.argv[2]
failed = False


def problem(case, text):
    global failed
    print(f"{case}: {text}", file=sys.stderr)
    failed = True


def drain(master, into, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not select.select([master], [], [], 0.02)[0]:
            continue
        try:
            into += os.read(master, 65536)
        except OSError:
            break
    return into


class Game:
    """The game in a pty of its own, in `folder`, answering the start-up
    queries as a terminal that knows none of them but the device
    attributes does."""

    def __init__(self, args, folder):
        self.master, slave = pty.openpty()
        os.set_blocking(self.master, False)
        # A session of its own, the pty its controlling terminal (/dev/tty).
        def own_session():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([vqz] + args, cwd=folder, stdin=slave, stdout=slave,
                                     stderr=subprocess.PIPE, preexec_fn=own_session)
        os.close(slave)
        self.drawn = b""
        self.answered = False

    def pump(self, seconds=0.05):
        self.drawn = drain(self.master, self.drawn, seconds)
        if not self.answered and b"\x1b[c" in self.drawn:
            os.write(self.master, b"\x1b[?62;22c")
            self.answered = True

    def wait_for(self, text, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump()
            if text.encode() in self.drawn:
                return True
        return False

    def type(self, text):
        os.write(self.master, text.encode())

    def end(self, seconds=10):
        end = time.monotonic() + seconds
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump()
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.pump(0.1)
        err = self.proc.stderr.read()
        os.close(self.master)
        return self.proc.returncode, err


def folder_of(name):
    path = os.path.join(work, name)
    os.mkdir(path)
    return path


# --- crafted recordings and arguments --------------------------------------
HEAD = "vqz-recording 2 v1.0.0-pre2\nseed 1\n"
BIG = 9223372036854775807
TEN_YEARS = 10 * 366 * 24 * 3600 * 1000
C1 = "\u009b2J\u009d0;T\u009c"  # CSI, OSC and ST as UTF-8 characters
cases = [
    # name, arguments (FILE: the case's recording), recording, the message's start
    ("controls in the version", ["--replay", "FILE"],
     "vqz-recording 2 \\x1b]0;TITLE\\x07\\x1b[2J\\x1b[?1049h\nseed 1\n",
     "vqz: FILE: recorded by vqz \\x1b]0;TITLE\\x07\\x1b[2J\\x1b[?1049h, this is vqz"),
    ("C1 controls in the version", ["--replay", "FILE"],
     f"vqz-recording 2 v{C1}\nseed 1\n",
     "vqz: FILE: recorded by vqz v\\xc2\\x9b2J\\xc2\\x9d0;T\\xc2\\x9c, this is vqz"),
    ("raw C1 bytes in the version", ["--replay", "FILE"],
     "vqz-recording 2 v\\x9b2J\nseed 1\n", "vqz: FILE: recorded by vqz v\\x9b2J, this is"),
    ("a version of 1 MiB", ["--replay", "FILE"],
     "vqz-recording 2 " + "\\x1b[2J" * (1 << 17) + "\nseed 1\n",
     "vqz: FILE: recorded by vqz \\x1b[2J\\x1b[2J"),
    ("C1 in an unknown event", ["--replay", "FILE"], HEAD + f"0 {C1}\n",
     "vqz: FILE: line 3: unknown event '\\xc2\\x9b2J\\xc2\\x9d0;T"),
    ("the largest time", ["--replay", "FILE", "--speed", "1"], HEAD + f"{BIG} now\n",
     "vqz: FILE: line 3: time out of range"),
    ("a time past any number", ["--replay", "FILE"], HEAD + f"0 now\n{BIG}0 now\n",
     "vqz: FILE: line 4: time out of range"),
    ("a time past ten years", ["--replay", "FILE", "--speed", "2"],
     HEAD + f"0 line Q000\n{TEN_YEARS + 1} line 0\n", "vqz: FILE: line 4: time out of range"),
    ("a sleep past ten years", ["--replay", "FILE"],
     HEAD + f"5 now\n5 sleep {BIG}\n", "vqz: FILE: line 4: time out of range"),
    ("a time that runs backwards", ["--replay", "FILE"],
     HEAD + f"{TEN_YEARS} now\n3 now\n", "vqz: FILE: line 4: time runs backwards"),
    ("a file name with controls", ["--replay", "/x/\x1b]0;T\x07"], None,
     "vqz: /x/\\x1b]0;T\\x07: no recording can be read there"),
    ("a file name with C1", ["--replay", "/x/\u009b2J"], None,
     "vqz: /x/\\xc2\\x9b2J: no recording can be read there"),
    ("a Chinese file name, as it is", ["--replay", "/x/录像·"], None,
     "vqz: /x/录像·: no recording can be read there"),
    ("a long file name", ["--replay", "/x/" + "\x1b[2J" * 200], None, "vqz: /x/\\x1b[2J"),
    ("a record file with controls", ["--record", "/none/\x1b[2J"], None,
     "vqz: /none/\\x1b[2J: cannot be made"),
    ("a speed with controls", ["--replay", "FILE", "--speed", "\x1b[2J"], HEAD,
     "vqz: --speed wants a whole number from 0 to 1000, not '\\x1b[2J'"),
]
FORBIDDEN = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]")
for row, (name, args, recording, start) in enumerate(cases):
    folder = folder_of("case%d" % row)
    if recording is not None:
        with open(os.path.join(folder, "FILE"), "w", encoding="utf-8", newline="") as f:
            f.write(recording)
    game = Game(args, folder)
    status, err = game.end()
    if status != 2:
        problem(name, f"status {status}, want 2")
    if game.drawn:
        problem(name, f"the terminal was touched: {game.drawn[:80]!r}")
    if not err.endswith(b"\n") or err.count(b"\n") != 1:
        problem(name, f"not one line: {err[:200]!r}")
    if FORBIDDEN.search(err):
        problem(name, f"a control reaches standard error: {err[:200]!r}")
    # The texts cut at 100 characters: the message stays within a line or
    # two of a terminal.
    if len(err.decode(errors="replace")) > 300:
        problem(name, f"a message of {len(err)} bytes: {err[:120]!r}...")
    if not err.decode(errors="replace").startswith(start):
        problem(name, f"message {err[:300]!r}, want it to start {start!r}")

# --- the places --record may be pointed at ----------------------------------
FIRST = b"vqz-recording 2 v1.0.0-pre2\n"
root = os.geteuid() == 0
rows = [
    # name, the path (in the case's folder), how the folder is made ready,
    # the message after the path, the path afterwards (None: not there)
    ("a full device", "/dev/full", None, ": cannot be written: No space left on device", "device"),
    ("a folder", "dir", lambda d: os.mkdir(os.path.join(d, "dir")),
     ": is a folder; a recording goes into a new file", "folder"),
    # root may write anywhere but where the system allows no one to.
    ("a folder without write permission",
     "/sys/game.vqzr" if root else "locked/game.vqzr",
     None if root else (lambda d: (os.mkdir(os.path.join(d, "locked")),
                                  os.chmod(os.path.join(d, "locked"), 0o555))),
     ": cannot be made: Permission denied", None),
    ("a FIFO nobody reads", "fifo", lambda d: os.mkfifo(os.path.join(d, "fifo")),
     ": no program reads this pipe", "fifo"),
    ("an existing file", "file/userdata.txt",
     lambda d: (os.mkdir(os.path.join(d, "file")),
                open(os.path.join(d, "file", "userdata.txt"), "w").write("xg01")),
     ": exists; a recording never replaces a file", b"xg01"),
    ("a link to a file", "link",
     lambda d: (open(os.path.join(d, "kept"), "w").write("kept"),
                os.symlink("kept", os.path.join(d, "link"))),
     ": exists; a recording never replaces a file", "link"),
]
for row, (name, path, ready, message, after) in enumerate(rows):
    folder = folder_of("record%d" % row)
    if ready:
        ready(folder)
    game = Game(["--record", path], folder)
    status, err = game.end()
    full = path if path.startswith("/") else os.path.join(folder, path)
    if status != 2:
        problem(name, f"status {status}, want 2")
    if game.drawn:
        problem(name, f"the terminal was touched: {game.drawn[:80]!r}")
    want = f"vqz: {path}{message}\n".encode()
    if err != want:
        problem(name, f"message {err!r}, want {want!r}")
    if after is None:
        if os.path.lexists(full):
            problem(name, f"{full} was made")
    elif after == "device":
        if not stat.S_ISCHR(os.stat(full).st_mode):
            problem(name, f"{full} is no device now")
    elif after == "folder":
        if not os.path.isdir(full) or os.listdir(full):
            problem(name, f"{full} is no empty folder now")
    elif after == "fifo":
        if not stat.S_ISFIFO(os.lstat(full).st_mode):
            problem(name, f"{full} is no FIFO now")
    elif after == "link":
        if not os.path.islink(full) or open(full).read() != "kept":
            problem(name, f"{full} is no link to the file as it was")
    elif open(full, "rb").read() != after:
        problem(name, f"{full} holds {open(full, 'rb').read()!r}, want {after!r}")


def login(game, name):
    if not game.wait_for("初始存档码"):
        problem(name, f"no login: {game.drawn[-300:]!r}")
        return False
    game.type("Q000\r")
    if not game.wait_for("是否允许游戏访问您的网络"):
        problem(name, "no network question")
        return False
    game.type("0\r")
    if not game.wait_for("按数字0对游戏进度进行存档"):
        problem(name, "no main menu")
        return False
    return True


# A new file: the owner's alone, holding the game up to Ctrl+C.
name = "a new file"
folder = folder_of("record_new")
os.umask(0o022)
game = Game(["--record", "game.vqzr"], folder)
if login(game, name):
    game.type("\x03")
status, err = game.end()
recorded = os.path.join(folder, "game.vqzr")
if status != 130 or err:
    problem(name, f"status {status}, standard error {err!r}; want 130 and nothing")
if not os.path.exists(recorded):
    problem(name, "no recording")
else:
    mode = stat.S_IMODE(os.stat(recorded).st_mode)
    if mode != 0o600:
        problem(name, f"mode {mode:o}, want 600")
    if not open(recorded, "rb").read().startswith(FIRST + b"seed "):
        problem(name, f"recording {open(recorded, 'rb').read()[:80]!r}")

# A FIFO whose reader takes the first lines and leaves: the game goes on,
# and says at its end that the recording stopped short.
name = "a FIFO whose reader leaves"
folder = folder_of("record_fifo")
fifo = os.path.join(folder, "fifo")
os.mkfifo(fifo)
reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
game = Game(["--record", "fifo"], folder)
if game.wait_for("初始存档码"):
    time.sleep(0.2)
    got = b""
    try:
        got = os.read(reader, 65536)
    except BlockingIOError:
        pass
    if not got.startswith(FIRST + b"seed "):
        problem(name, f"the reader got {got!r}")
    os.close(reader)
    if login(game, name):
        game.type("9")
        if not game.wait_for("数学天才"):
            problem(name, "the game stopped once the reader left")
        game.type("\x03")
status, err = game.end()
if status != 130:
    problem(name, f"status {status}, want 130 (Ctrl+C), not ended by SIGPIPE")
if err != b"vqz: fifo: the recording stops short: it could not be written\n":
    problem(name, f"standard error {err!r}")

sys.exit(1 if failed else 0)
PY
pass
