#!/bin/sh
# Runs a station with inspection on simulated parts in a fresh application folder on a private
# Xvfb, then (1) the trigger -> output word probe over 200 parts (Trigger=input:11) and (2) the
# station's CPU over 20 s with Trigger=every:100. Run it inside a PID and mount namespace of its
# own (e.g. /work/ns-run): the station ends capture services by name.
#   bench/inspect_station.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
app=$(mktemp -d)
trap 'kill $station $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$app"' EXIT
find "$build/station" -maxdepth 1 -type f -exec cp -f {} "$app/" \;
mkdir -p "$app/Data" "$app/Prod/616405_001"
cp "$root"/resources/demo-product/*.ini "$app/Prod/616405_001/"
head -c 1024 /dev/zero > "$app/port"
# The operators' table: without it the station stops at "cannot connect to the database".
head -c 12 /dev/urandom | base64 | "$app/torvane-users" add admin >/dev/null
disp=$(( 150 + $$ % 80 ))
Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
sleep 1
run_station() { # $1: trigger
    printf '[Capture]\nSource=simulated\nSimulatedDefects=0.1\nSimulatedSpread=0\nSimulatedPartSeconds=0.5\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim:%s/port\n[OutputCard]\nDevice=sim:%s/outputs\n[Inspect]\nEnabled=1\nTrigger=%s\n' \
        "$app" "$app" "$1" > "$app/Data/setup.ini"
    DISPLAY=:$disp QT_QPA_PLATFORM=xcb "$app/Torvane_E.exe" >"$app/station.log" 2>&1 & station=$!
    sleep 8
}
run_station input:11
"$build/bench/inspect_trigger_probe" "$app/port" "$app/outputs" "${COUNT:-200}" || tail -5 "$app/station.log"
kill $station; wait $station 2>/dev/null || true
run_station every:100
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks $station); sleep 20; b=$(ticks $station)
echo "station CPU with every:100: $(( (b - a) * 100 / hz / 20 )) % of a core"
lens=$(pgrep -x Lensway.exe | head -1 || true)
[ -n "$lens" ] && { a=$(ticks $lens); sleep 10; b=$(ticks $lens); echo "capture service CPU: $(( (b - a) * 100 / hz / 10 )) % of a core"; }
kill $station; wait $station 2>/dev/null || true
