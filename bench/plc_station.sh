#!/bin/sh
# The PLC server of a running station that inspects simulated parts ([Modbus] Listen, Trigger=plc),
# in a fresh application folder on a private Xvfb, against torvane-plc-sim (another process):
# (1) trigger coil -> result valid as the PLC sees it (polling every 1 ms) over 200 parts, median
# and p99; (2) the CPU of the server's thread ("plc-server") over 20 s at 10 parts a second, the
# PLC polling every 1 ms and every 10 ms. Run it inside a PID, mount and net namespace of its own
# (e.g. /work/tools/nsrun): the station ends capture services by name.
#   bench/plc_station.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
app=$(mktemp -d)
trap 'kill $sim $station $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$app"' EXIT
sim=
# A runtime folder of its own: the start lock and window endpoints of other stations stay apart.
mkdir -m 700 "$app/run" && export XDG_RUNTIME_DIR="$app/run"
find "$build/station" -maxdepth 1 -type f -exec cp -f {} "$app/" \;
mkdir -p "$app/Data" "$app/Prod/616405_001"
cp "$root"/resources/demo-product/*.ini "$app/Prod/616405_001/"
head -c 12 /dev/urandom | base64 | "$app/torvane-users" add admin >/dev/null
disp=$(( 150 + $$ % 80 ))
Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
sleep 1
port=$(( 20000 + $$ % 20000 ))
printf '[Capture]\nSource=simulated\nSimulatedDefects=0.1\nSimulatedSpread=0\nSimulatedPartSeconds=0.5\n[RS232COM]\nPortNo=NONE\n[OutputCard]\nDevice=sim:%s/outputs\n[Inspect]\nEnabled=1\nTrigger=plc\n[Modbus]\nListen=127.0.0.1:%s\nProduct1=616405_001\n' \
    "$app" "$port" > "$app/Data/setup.ini"
DISPLAY=:$disp QT_QPA_PLATFORM=xcb "$app/Torvane_E.exe" >"$app/station.log" 2>&1 & station=$!
sleep 8
echo "trigger coil -> result valid, 200 parts:"
"$app/torvane-plc-sim" --station "127.0.0.1:$port" --parts "${COUNT:-200}" --every 100 --quiet |
    tail -1 || tail -5 "$app/station.log"
ticks() { awk '{print $14 + $15}' "$1"; }
hz=$(getconf CLK_TCK)
thread=
for task in /proc/$station/task/*; do
    [ "$(cat "$task/comm")" = plc-server ] && thread=$task/stat
done
[ -n "$thread" ] || { echo "no plc-server thread"; exit 1; }
for poll in 1 10; do
    "$app/torvane-plc-sim" --station "127.0.0.1:$port" --every 100 --poll $poll --quiet >/dev/null & sim=$!
    sleep 2
    a=$(ticks "$thread"); s0=$(ticks /proc/$station/stat); sleep 20
    b=$(ticks "$thread"); s1=$(ticks /proc/$station/stat)
    kill $sim; wait $sim 2>/dev/null || true; sim=
    echo "10 parts/s, PLC polling every $poll ms: plc-server thread $(echo "$a $b $hz" | awk '{printf "%.2f", ($2 - $1) * 100 / $3 / 20}') % of a core (station $(( (s1 - s0) * 100 / hz / 20 )) %)"
done
grep -c "inspected part\|PLC link" "$app/station.log" >/dev/null || true
grep "PLC link" "$app/station.log" | head -5
kill $station; wait $station 2>/dev/null || true
