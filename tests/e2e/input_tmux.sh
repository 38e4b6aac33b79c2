#!/usr/bin/env bash
# Keys in a real terminal (tmux) that must act once and only where the player
# can see them: 9 tapped while the save line shows for its second is up when
# the menu polls after it, and opens nothing (it ends the menu's next wait,
# once); 9 pressed on the menu opens the achievements list, which then waits
# for a key of its own; A typed during level 2's
# countdown does not walk into the spikes before the map is shown. Last,
# Ctrl+C while the version check waits for a download that hangs ends the
# game at once and stops the download.
# Usage: bash tests/e2e/input_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

# Level 1 passed, so level 2 is open; no coins, nothing else.
CODE="$(coin_char 0)a00"

tmux_run_game 120 40
login "$CODE"

# 0 and, while its line shows for a second, 9: the menu comes back, and
# stays.
press 0
wait_for "./file/userdata.txt修改已生效:$CODE"
press 9
wait_gone "./file/userdata.txt修改已生效"
wait_main_menu
sleep 0.5
not_shown "成就列表(3)" || fail "9 tapped during the save line's second opened the achievements"
press 9
wait_for "成就列表(3)"
# The same 9 must not close the list: it is still there well after.
sleep 0.5
shows "按任意键返回首页" || fail "the achievements list closed without a key"
press x
wait_main_menu

# Level 2 with its stories off, A typed during the 3-second countdown.
open_settings
stories_off
close_settings
press 1
wait_for "第二关:千万别手欠!(冒险中)"
press 5
wait_for "游戏将在3秒后开始"
press a
# The map comes, and waits for a key pressed while it shows.
wait_for "墙"
sleep 0.5
not_shown "尖刺" || fail "a key typed during the countdown played the level"
shows "墙" || fail "the map is gone without a key"
press_ctrl z
wait_main_menu

# A download that would hang for a minute (curl ahead on the path, keeping
# to no time limit): Ctrl+C ends the game at once, and curl with it.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/curl" <<'EOF'
#!/bin/sh
echo $$ > curl.pid
exec sleep 60
EOF
chmod +x "$WORK/bin/curl"
write_wrapper 'mv status.tmp status
echo "[the game has ended]"
exec sleep 600'
tmux_game 120 40 "PATH='$WORK/bin':\$PATH VQZ_ENDPOINT=http://127.0.0.1:9 exec bash $WORK/run.sh"
wait_for "初始存档码:"
enter_code "$CODE"
type_line 1
wait_for "资源加载中,请稍候..."
wait_file "$WORK/curl.pid"
press_ctrl c
# Well under the minute the download would take; E2E_TIMEOUT is generous
# for a loaded machine, so the bound here is a tighter one of its own.
until_true 5 test -f "$WORK/status" || fail "the game did not end within 5 s of Ctrl+C"
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status"), want 130"
CURL=$(cat "$WORK/curl.pid")
until_true 5 bash -c "! kill -0 $CURL 2>/dev/null" || fail "the download (pid $CURL) still runs"
pass
