#!/usr/bin/env bash
# CPU and memory of a station that inspects every 100 ms (both simulated cameras, one part in
# ten defective), with plant publishing off and on, in alternating rounds:
#   off: no [Plant] section, nothing is sent;
#   on:  [Plant] Broker = a mosquitto of this script's own on 127.0.0.1 at a free port, so each
#        inspected part goes out as a "part" message (10 a second when the station keeps up).
# Per run: CPU time (utime + stime from /proc/PID/stat) of the station and of the capture
# service Lensway.exe over the window, the station's threads that used most of it, its resident
# memory (VmRSS, VmHWM), the parts judged (rows added to Database/Results.db), the part messages
# the broker received (its debug log), and the machine's load meanwhile (load average and the
# busy share of all cores from /proc/stat), since the figures are CPU time, not wall time, but
# a loaded machine still slows caches and timers.
#
# Run it inside a PID and mount namespace of its own with a private /dev/shm (the station ends
# capture services by name), on a build that has the station programs (targets Torvane_E
# Lensway torvane_users_tool), e.g.
#   /work/ns-run bench/station_cpu.sh [BUILD_DIR]
# Settings through the environment: SECONDS_PER_RUN (window, default 30), ROUNDS (default 3),
# WARMUP (seconds between the station's start and the window, default 12; the window waits
# for the first judged part as well), TRIGGER (default every:100), MODES (default "off on"),
# KEEP (a folder to copy the run's files and logs to). Everything runs in a temporary folder on
# a private Xvfb; the broker, the station and the server are ended by their pids. A capture
# service that was restarted during a window (a program outside the namespace that ends
# Lensway.exe by name can do it) gets "n/a" instead of a figure.
#
# The run's differences between "off" and "on" are within the rounds' spread on a shared
# machine; the publishing's own share is the "publishing threads" figure plus the message
# building on the GUI thread, which build/bench/plant_bench measures per part.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
window=${SECONDS_PER_RUN:-30}
rounds=${ROUNDS:-3}
warmup=${WARMUP:-12}
trigger=${TRIGGER:-every:100}
modes=${MODES:-off on}
hz=$(getconf CLK_TCK)
cores=$(nproc)

app=$(mktemp -d)
station=
xserver=
broker=
cleanup() {
    if [ -n "$station" ]; then kill -TERM "$station" 2>/dev/null || true; wait "$station" 2>/dev/null || true; fi
    if [ -n "$broker" ]; then kill -TERM "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true; fi
    if [ -n "$xserver" ]; then kill -TERM "$xserver" 2>/dev/null || true; wait "$xserver" 2>/dev/null || true; fi
    rm -rf "$app"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap 'cp -r "$app" "$KEEP"; cleanup' EXIT
trap 'exit 130' INT TERM

find "$build/station" -maxdepth 1 -type f -exec cp -f {} "$app/" \;
mkdir -p "$app/Data" "$app/Prod/616405_001" "$app/broker"
cp "$root"/resources/demo-product/*.ini "$app/Prod/616405_001/"
# An operators' table: without one the station's start waits on "cannot connect to the database".
head -c 12 /dev/urandom | base64 | "$app/torvane-users" add bench >/dev/null

# A private X server: -displayfd picks a free display number.
exec {displayfd}<> <(:)
setsid Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
read -r -u "$displayfd" display_number
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb

# The broker: a free loopback port, logging each PUBLISH it receives (to count the parts).
port=
for _ in $(seq 50); do
    candidate=$(( 20000 + RANDOM % 40000 ))
    if [ -z "$(ss -ltnH "sport = :$candidate" 2>/dev/null)" ]; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "station_cpu: no free port" >&2; exit 1; }
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nuser %s\nlog_dest file %s\nlog_type debug\n' \
    "$port" "$(id -un)" "$app/broker/mosquitto.log" > "$app/broker/mosquitto.conf"
mosquitto -c "$app/broker/mosquitto.conf" >/dev/null 2>&1 &
broker=$!
for _ in $(seq 50); do
    [ -n "$(ss -ltnH "sport = :$port" 2>/dev/null)" ] && break
    sleep 0.1
done

ticks() { # utime + stime of a process, in clock ticks; empty when it is gone
    { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null || true; } | awk '{print $12 + $13}'
}
threads() { # "tid ticks name" for each thread of a process; its first thread is "(main)"
    local t name
    for t in /proc/"$1"/task/*; do
        name=$(tr ' ' '_' < "$t/comm" 2>/dev/null) || continue
        [ "${t##*/}" = "$1" ] && name="(main)"
        printf '%s %s %s\n' "${t##*/}" "$(sed 's/.*) //' "$t/stat" 2>/dev/null | awk '{print $12 + $13}')" "$name"
    done
}
busy() { # "busy total" jiffies of all cores
    awk '/^cpu /{t=0; for (i=2;i<=NF;i++) t+=$i; print t-$5-$6, t}' /proc/stat
}
parts() {
    sqlite3 -readonly "$app/Database/Results.db" 'select count(*) from parts' 2>/dev/null || echo 0
}
received() {
    grep -c "Received PUBLISH .*'torvane/[^']*/part'" "$app/broker/mosquitto.log" 2>/dev/null || true
}
percent() { # ticks seconds -> % of one core
    awk -v t="$1" -v s="$2" -v hz="$hz" 'BEGIN{printf "%.1f", t * 100 / hz / s}'
}

printf 'trigger %s, window %s s, warm-up %s s, %s cores, broker 127.0.0.1:%s\n' \
    "$trigger" "$window" "$warmup" "$cores" "$port"
summary=$app/summary.txt
: > "$summary"
for round in $(seq "$rounds"); do
    for mode in $modes; do
        rm -rf "$app"/Database/Results.db* "$app/Log" "$app"/Data/plant-queue.*
        {
            printf '[Capture]\nSource=simulated\nSimulatedDefects=0.1\nSimulatedSpread=1\n'
            printf '[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n[OutputCard]\nDevice=sim:%s/outputs\n' "$app"
            printf '[Inspect]\nEnabled=1\nTrigger=%s\n' "$trigger"
            if [ "$mode" = on ]; then printf '[Plant]\nBroker=127.0.0.1:%s\nStationId=bench\n' "$port"; fi
        } > "$app/Data/setup.ini"
        "$app/Torvane_E.exe" >"$app/station-$mode-$round.log" 2>&1 &
        station=$!
        sleep "$warmup"
        # The window starts once parts are judged (a loaded machine starts slowly).
        for _ in $(seq 60); do
            [ "$(parts)" -gt 0 ] && break
            sleep 1
        done
        lens=$(pgrep -x Lensway.exe | head -1 || true)
        if ! kill -0 "$station" 2>/dev/null || [ -z "$lens" ] || [ "$(parts)" -eq 0 ]; then
            echo "station_cpu: the station did not start inspecting or has no capture service:" >&2
            tail -5 "$app/station-$mode-$round.log" >&2
            exit 1
        fi
        threads "$station" > "$app/threads.a"
        s0=$(ticks "$station"); l0=$(ticks "$lens"); p0=$(parts); r0=$(received)
        read -r b0 t0 < <(busy); load0=$(cut -d' ' -f1 /proc/loadavg)
        sleep "$window"
        s1=$(ticks "$station"); l1=$(ticks "$lens"); p1=$(parts); r1=$(received)
        read -r b1 t1 < <(busy); load1=$(cut -d' ' -f1 /proc/loadavg)
        threads "$station" > "$app/threads.b"
        rss=$(awk '/^VmRSS/{print $2}' "/proc/$station/status")
        hwm=$(awk '/^VmHWM/{print $2}' "/proc/$station/status")
        st=$(percent $(( s1 - s0 )) "$window")
        # A capture service restarted meanwhile has no figure of its own.
        if [ -n "$l1" ] && [ "$lens" = "$(pgrep -x Lensway.exe | head -1)" ]; then
            ls_=$(percent $(( l1 - l0 )) "$window")
        else
            ls_=n/a
            echo "    the capture service $lens ended during the window; the station said:"
            grep -i 'lensway\|capture service\|restart' "$app/station-$mode-$round.log" | tail -5 | sed 's/^/      /'
        fi
        machine=$(awk -v b=$(( b1 - b0 )) -v t=$(( t1 - t0 )) 'BEGIN{printf "%.0f", t ? 100 * b / t : 0}')
        rate=$(awk -v n=$(( p1 - p0 )) -v s="$window" 'BEGIN{printf "%.1f", n / s}')
        sent=$(( r1 - r0 ))
        # The publisher's own threads (ours and the MQTT client's network loop).
        plant_threads=$(join <(sort "$app/threads.a") <(sort "$app/threads.b") |
            awk -v hz="$hz" -v s="$window" '$3 == "plant-publish" || $3 == "mosquitto_loop" {d += $4 - $2}
                END {printf "%.2f", d * 100 / hz / s}')
        printf '%s %s station %s %% core, Lensway %s %% core, RSS %s kB (peak %s kB), %s parts/s, %s part messages at the broker, publishing threads %s %% core; machine %s %% busy, load %s -> %s\n' \
            "$round" "$mode" "$st" "$ls_" "$rss" "$hwm" "$rate" "$sent" "$plant_threads" "$machine" "$load0" "$load1" | tee -a "$summary"
        # The threads that used most of the window (names as the programs set them).
        join <(sort "$app/threads.a") <(sort "$app/threads.b") |
            awk -v hz="$hz" -v s="$window" '{d = $4 - $2; if (d > 0) printf "    %-16s %5.1f %%\n", $3, d * 100 / hz / s}' |
            sort -k2 -rn | head -8
        if [ "$mode" = on ]; then
            echo "    queue file at the end: $(cat "$app"/Data/plant-queue.db* 2>/dev/null | wc -c) bytes"
        fi
        kill -TERM "$station"; wait "$station" 2>/dev/null || true
        station=
        mv "$app/Log" "$app/Log-$mode-$round" 2>/dev/null || true
    done
done

# Medians per mode over the rounds.
median() { # mode column
    awk -v m="$1" -v c="$2" '$2 == m {print $c}' "$summary" | sort -n |
        awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]}'
}
echo "medians over $rounds rounds:"
for mode in $modes; do
    printf '  %-3s station %s %% core, Lensway %s %% core, RSS %s kB, %s parts/s\n' "$mode" \
        "$(median "$mode" 4)" "$(median "$mode" 8)" "$(median "$mode" 12)" "$(median "$mode" 17)"
done
