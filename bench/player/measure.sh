#!/usr/bin/env bash
# The player as a user runs it: measure.sh GAME_DIR [LABEL] starts GAME_DIR/SLM_RT in a
# window on $DISPLAY (default :99, e.g. `Xvfb :99 -screen 0 1024x768x24`) with the dummy
# audio driver, and prints its CPU share over 10 s at the title and on the map after
# Return (from /proc/PID/stat), its peak resident memory (VmHWM), its threads and the
# time from exec to the first presented frame. Needs cc, xdotool and bc.
set -u
dir=$1; label=${2:-player}
here=$(cd "$(dirname "$0")" && pwd)
export DISPLAY=${DISPLAY:-:99} SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/firstframe.so" "$here/firstframe.c" -ldl || exit 1
export XDG_CONFIG_HOME=$work HOME=$work
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
share() { echo "scale=1; ($2 - $1) / 10" | bc; }
bash -c "export FF_T0=\$(date +%s%N) FF_OUT=$work/ff LD_PRELOAD=$work/firstframe.so; exec \"$dir/SLM_RT\" - - Window" \
    >"$work/log" 2>&1 &
pid=$!
sleep 5
c0=$(cpu $pid); sleep 10; c1=$(cpu $pid)
threads=$(ls /proc/$pid/task | wc -l)
xdotool key Return; sleep 3
c2=$(cpu $pid); sleep 10; c3=$(cpu $pid)
hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
kill -TERM $pid; wait $pid; rc=$?
printf "%-8s title_cpu=%s%% map_cpu=%s%% VmHWM=%dMB first_frame=%sms threads=%d rc=%d\n" "$label" \
    "$(share $c0 $c1)" "$(share $c2 $c3)" $((hwm / 1024)) "$(cat "$work/ff" 2>/dev/null)" "$threads" $rc
[ -s "$work/log" ] && sed 's/^/    log: /' "$work/log" | head -5
exit 0
