#!/usr/bin/env bash
# Sustained ingest of torvane-recorder on this machine, loopback only: STATIONS simulated
# stations (torvane-plant-sim, each through the station's own publisher and connection) at RATE
# parts a second each for SECONDS, into a mosquitto and a PostgreSQL of this script's own
# (default server settings: fsync and synchronous commit on). Prints the parts stored, parts a
# second over the window, the lag from publishing (the message's time_ms) to the row's insert
# time (median, p99, max), the recorder's CPU time (utime + stime) as a share of one core, and
# the machine's load. Everything is ended by its pid.
#   /work/tools/nsrun bench/recorder_ingest.sh [BUILD_DIR]
# Environment: STATIONS (200), RATE (10), DURATION (seconds, 300).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
stations=${STATIONS:-200}
rate=${RATE:-10}
seconds=${DURATION:-300}
work=$(mktemp -d /tmp/torvane-ingest-XXXXXX)
chmod 755 "$work"
# shellcheck source=pg_common.sh
. "$root/bench/pg_common.sh"
pg_port=$(free_port)
mq_port=$(free_port)
broker= recorder= sim=
cleanup() {
    for pid in $sim $recorder; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    pg_stop
    [ -n "$broker" ] && { kill -TERM "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
pg_start
printf 'listener %s 127.0.0.1\nallow_anonymous true\nmax_queued_messages 0\nuser %s\n' "$mq_port" "$(id -un)" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
broker=$!
sleep 0.5
printf '[Recorder]\nBroker=127.0.0.1:%s\nDatabase=host=127.0.0.1 port=%s dbname=postgres user=torvane\nClientId=bench\n' \
    "$mq_port" "$pg_port" >"$work/recorder.ini"
"$build/station/torvane-recorder" --settings "$work/recorder.ini" 2>"$work/recorder.log" &
recorder=$!
for _ in $(seq 100); do [ "$(psql_q -c "SELECT to_regclass('refused') IS NOT NULL" 2>/dev/null)" = t ] && break; sleep 0.1; done
hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
busy() { awk '/^cpu /{print $2+$3+$4+$7+$8, $2+$3+$4+$5+$6+$7+$8}' /proc/stat; }
cpu0=$(cpu "$recorder"); read -r b0 t0 < <(busy); start=$(date +%s.%N)
"$build/station/torvane-plant-sim" --broker "127.0.0.1:$mq_port" --stations "$stations" --rate "$rate" \
    --seconds "$seconds" --bad-every 10 2>"$work/sim.log" &
sim=$!
wait "$sim" || true
sim=
expected=$((stations * rate * seconds))
# What was published is stored when the count stops growing for 3 s.
last=-1
while :; do
    n=$(psql_q -c "SELECT count(*) FROM parts")
    [ "$n" = "$last" ] && break
    last=$n
    sleep 3
done
end=$(date +%s.%N); cpu1=$(cpu "$recorder"); read -r b1 t1 < <(busy)
wall=$(echo "$end - $start - 3" | bc -l)
echo "recorder ingest: $stations stations x $rate parts/s for $seconds s (published about $expected parts)"
psql_q -c "SELECT 'stored ' || count(*) || ' parts (' || count(DISTINCT (station_id, run, seq)) || ' distinct), '
                  || round(count(*) / extract(epoch FROM max(stored_at) - min(stored_at))::numeric, 0) || ' parts/s stored over the window; '
                  || 'lag publish->stored median ' || round((percentile_cont(0.5) WITHIN GROUP (ORDER BY extract(epoch FROM stored_at - sent_time)) * 1000)::numeric, 1)
                  || ' ms, p99 ' || round((percentile_cont(0.99) WITHIN GROUP (ORDER BY extract(epoch FROM stored_at - sent_time)) * 1000)::numeric, 1)
                  || ' ms, max ' || round((max(extract(epoch FROM stored_at - sent_time)) * 1000)::numeric, 1) || ' ms' FROM parts"
echo "recorder CPU: $(echo "($cpu1 - $cpu0) / $hz / $wall * 100" | bc -l | xargs printf '%.1f')% of one core over ${wall%.*} s; machine busy $(echo "($b1 - $b0) * 100 / ($t1 - $t0)" | bc -l | xargs printf '%.0f')% of $(nproc) cores (sim, broker and server included)"
echo "refused: $(psql_q -c "SELECT coalesce(string_agg(reason || ' ' || n, ', '), 'none') FROM refused")"
echo "database size: $(psql_q -c "SELECT pg_size_pretty(pg_database_size('postgres'))")"
tail -1 "$work/recorder.log"
