#!/usr/bin/env bash
# Runs the built player for real, with SDL's dummy video and audio drivers:
#  1. in the demo game folder it plays until SIGTERM (a window close) and ends with 0;
#  2. in a folder with no package and no package flag it says so on standard error and
#     ends with a failure status;
#  3. it is not linked against FFmpeg's libraries (they are loaded at the first movie);
#  4. with no display and no driver asked for, it ends at once with a message and status 1.
set -u
demo=$1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"

"$demo/SLM_RT" - - Window >"$work/out1" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the player ended early:"; cat "$work/out1"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc after close:"; cat "$work/out1"; exit 1; }

mkdir -p "$work/bare"
cp "$demo/SLM_RT" "$work/bare/"
timeout 10 "$work/bare/SLM_RT" >"$work/out2" 2>&1
rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || { echo "exit code $rc without a package"; cat "$work/out2"; exit 1; }
grep -q "La CPK de Storyloom 3 n'est pas présente ou enregistrée" "$work/out2" || {
    echo "no package message:"; cat "$work/out2"; exit 1
}
if ldd "$demo/SLM_RT" | grep -qE 'libav(codec|format|util)|libsw(scale|resample)'; then
    echo "the player is linked against FFmpeg:"; ldd "$demo/SLM_RT"; exit 1
fi

(unset SDL_VIDEODRIVER DISPLAY WAYLAND_DISPLAY; timeout 10 "$demo/SLM_RT" - - Window >"$work/out3" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || { echo "exit code $rc without a display:"; cat "$work/out3"; exit 1; }
grep -q "No display" "$work/out3" || { echo "no message without a display:"; cat "$work/out3"; exit 1; }

echo "smoke runs passed"
