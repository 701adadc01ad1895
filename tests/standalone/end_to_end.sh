#!/usr/bin/env bash
# The real program, end to end: under Xvfb with a private JACK server on its dummy backend, Return
# starts the tutorial, two seconds recorded from the program's JACK ports hold sound, and closing
# the window leaves the processor's state ("filterstate") in the settings file; SIGTERM stores it
# as well.
# Usage: end_to_end.sh PROGRAM. Everything it writes stays in a folder below $HOME (the test HOME
# that scripts/test gives), which it removes again.
set -euo pipefail

program="$1"

# A display of its own, so that no other test's windows come and go on it.
if [ -z "${TAKTIVA_E2E_DISPLAY:-}" ]; then
  export TAKTIVA_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

work="$(mktemp -d "${HOME:-/tmp}/standalone-e2e.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"
server="taktiva-e2e-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1

jack_pid=""
program_pid=""
turn_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
  [ -n "$turn_pid" ] && kill "$turn_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  echo "--- program output" >&2; cat "$work/program.log" >&2 || true
  echo "--- jackd output (its end)" >&2; tail -n 20 "$work/jackd.log" >&2 || true
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed. Every wait is on what the test
# needs, with a deadline a loaded machine (a CI runner with two cores) keeps to with room to spare.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Takes turns with every other JACK test process on the machine, as the JACK dialog's tests do:
# JACK names a client's socket in /dev/shm after the client ("Taktiva") alone, whatever its
# server. The lock is an abstract Unix socket name, held by a helper for as long as this script
# runs (it ends when its input closes); after two minutes the test goes on without it.
coproc TURN { python3 -c '
import socket, sys, time
lock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
until = time.monotonic() + 120
while True:
    try:
        lock.bind("\0taktiva-jack-tests")
        break
    except OSError:
        if time.monotonic() > until:
            break
        time.sleep(0.05)
print("go", flush=True)
sys.stdin.read()
'; }
turn_pid=$TURN_PID
read -r -t 150 _ <&"${TURN[0]}" || true

# Periods of 2048 frames: without real-time scheduling, on a machine busy with other work, the
# program's JACK thread is not always woken within a period of 512 (11 ms), and the dummy backend
# then plays nothing of it for as long as that lasts.
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 2048 >"$work/jackd.log" 2>&1 &
jack_pid=$!
jack_is_up() { kill -0 "$jack_pid" && jack_lsp; }
wait_for 60 jack_is_up || fail "the JACK dummy server did not start"

start_program() {
  "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  window=""
  wait_for 60 find_window || fail "no window titled Taktiva"
  wait_for 60 has_ports || fail "the program has no JACK output ports"
}
find_window() { window="$(xdotool search --onlyvisible --name '^Taktiva$' 2>/dev/null | head -n 1)"; [ -n "$window" ]; }
has_ports() { jack_lsp | grep -q '^Taktiva:out_2$'; }
settings="$HOME/.Taktiva/Taktiva.settings"

# SIGTERM ends the program as its close button does: the state is stored first.
start_program
kill -TERM "$program_pid"
wait_for 60 bash -c "! kill -0 $program_pid" || fail "the program did not end on SIGTERM"
wait "$program_pid" || fail "the program ended with an error on SIGTERM"
program_pid=""
grep -q 'name="filterstate" val="[0-9]\+\.' "$settings" || fail "SIGTERM did not store the state"
rm -f "$settings"

# Return plays the tutorial. The key goes to the window that has the focus, so the focus is awaited
# (the window hands it to the editor as it takes it).
start_program
xdotool windowfocus --sync "$window"
has_focus() { [ "$(xdotool getwindowfocus)" = "$window" ]; }
wait_for 30 has_focus || fail "the window never took the keyboard focus"
xdotool key Return

# The tutorial's samples are prepared in the background at start, which takes long on a loaded
# machine: takes of two seconds are recorded until one holds sound, for up to a minute.
peak=0
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  jack_rec -f "$work/take.wav" -d 2 Taktiva:out_1 Taktiva:out_2 >/dev/null 2>&1 || fail "jack_rec could not record"
  peak="$(python3 - "$work/take.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
    width = w.getsampwidth()
fmt = {2: 'h', 4: 'i'}[width]
samples = struct.unpack('<%d%s' % (len(frames) // width, fmt), frames)
print(max((abs(s) for s in samples), default=0) / float(1 << (8 * width - 1)))
PY
)"
  if python3 -c "import sys; sys.exit(0 if float('$peak') > 0.01 else 1)"; then break; fi
done
python3 -c "import sys; sys.exit(0 if float('$peak') > 0.01 else 1)" || fail "a minute after Return is silent (peak $peak)"

# The close button is the last one at the right of the title bar the program draws.
eval "$(xdotool getwindowgeometry --shell "$window")"
# On a loaded machine a click can come before the window takes pointer events: a user clicks again.
closed=""
for _ in 1 2 3; do
  xdotool mousemove --sync $((X + WIDTH - 12)) $((Y + 12)) click 1
  if wait_for 20 bash -c "! kill -0 $program_pid"; then closed=1; break; fi
done
[ -n "$closed" ] || fail "the program did not quit after its close button"
wait "$program_pid" || fail "the program ended with an error"
program_pid=""

[ -f "$settings" ] || fail "no settings file"
grep -q 'name="filterstate" val="[0-9]\+\.' "$settings" || fail "no filterstate in the settings file"
grep -q 'name="windowX"' "$settings" || fail "no window position in the settings file"
echo "peak $peak; settings: $(grep -o 'name="[a-zA-Z]*"' "$settings" | tr '\n' ' ')"
