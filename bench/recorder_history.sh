#!/usr/bin/env bash
# The plant database at size: PARTS parts (default 10 million; one item value each) of 200
# stations over the last 180 days, made with generate_series in the recorder's own schema
# (applied by torvane-recorder), the hourly rollup built from them, then
# build/bench/recorder_history_bench (week's yield per station, a week's Cp/Cpk of one item
# across stations, one part by key) and the database's size per million parts. A PostgreSQL of
# this script's own on 127.0.0.1, ended by its pid; its folder is removed at the end.
#   /work/tools/nsrun bench/recorder_history.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
parts=${PARTS:-10000000}
work=$(mktemp -d /tmp/torvane-history-XXXXXX)
chmod 755 "$work"
# shellcheck source=pg_common.sh
. "$root/bench/pg_common.sh"
pg_port=$(free_port)
recorder=
cleanup() {
    [ -n "$recorder" ] && { kill -TERM "$recorder" 2>/dev/null || true; wait "$recorder" 2>/dev/null || true; }
    pg_stop
    rm -rf "$work"
}
trap cleanup EXIT
pg_start -c max_wal_size=8GB -c maintenance_work_mem=1GB -c shared_buffers=2GB -c work_mem=256MB
conninfo="host=127.0.0.1 port=$pg_port dbname=postgres user=torvane"
# The recorder makes the schema at its start (the broker it then looks for is not needed).
"$build/station/torvane-recorder" --settings /dev/null --broker 127.0.0.1:1 --database "$conninfo" \
    --client-id history-bench 2>"$work/recorder.log" &
recorder=$!
for _ in $(seq 100); do [ "$(psql_q -c "SELECT to_regclass('refused') IS NOT NULL" 2>/dev/null)" = t ] && break; sleep 0.1; done
kill -TERM "$recorder"; wait "$recorder" || true; recorder=
t0=$(date +%s)
psql_q -v ON_ERROR_STOP=1 -v parts="$parts" <<'SQL'
INSERT INTO stations (name) SELECT 'st' || g FROM generate_series(1, 200) g;
INSERT INTO products (name) VALUES ('616405_001');
INSERT INTO item_names VALUES (1, 1, 'head', 4.9, 5.1);
SELECT torvane_ensure_month(now() - make_interval(days => d)) FROM generate_series(0, 185, 10) d;
-- Part g: station g % 200 + 1, seq g / 200 + 1, evenly spread over 180 days up to now.
CREATE TEMP TABLE src AS
SELECT g % 200 + 1 AS station_id, 1::bigint AS run, (g / 200 + 1)::bigint AS seq,
       now() - make_interval(secs => (:parts - g) * (180 * 86400.0 / :parts)) AS t,
       (hashint4(g) % 100) <> 0 AS ok,
       5.0 + ((hashint4(g * 7) % 1000) / 10000.0) AS value
FROM generate_series(0, :parts - 1) g;
INSERT INTO parts (station_id, run, seq, part_time, sent_time, stored_at, product_id, operator, ok,
                   present, timed_out, trigger, frames, part_numbers, cameras_inspected, cameras_ok, inspect_ms)
SELECT station_id, run, seq, t, t, t, 1, 'op1', ok, true, false, 'every:100', '{0,0}', '{0,0}', 1, ok::int, 3.5 FROM src;
INSERT INTO item_values (station_id, run, seq, part_time, item_no, camera, value, lo, hi, verdict, reason)
SELECT station_id, run, seq, t, 1, 0, value, 4.9, 5.1, CASE WHEN ok THEN 0 ELSE 2 END, '' FROM src;
INSERT INTO rollup_hourly
SELECT date_trunc('hour', t), station_id, 1, 0, count(*), count(*) FILTER (WHERE ok), count(*) FILTER (WHERE NOT ok), 0, 0, 0, NULL, NULL
FROM src GROUP BY 1, 2
UNION ALL
SELECT date_trunc('hour', t), station_id, 1, 1, count(*), count(*) FILTER (WHERE ok), count(*) FILTER (WHERE NOT ok),
       count(value), sum(value), sum(value * value), min(value), max(value)
FROM src GROUP BY 1, 2;
DROP TABLE src;
VACUUM ANALYZE;
SQL
t1=$(date +%s)
echo "made $parts parts in $((t1 - t0)) s"
psql_q -c "SELECT 'parts ' || count(*) FROM parts"
psql_q -c "SELECT 'rollup rows ' || count(*) FROM rollup_hourly"
psql_q -c "SELECT 'database ' || pg_size_pretty(pg_database_size('postgres')) || ', per million parts '
                  || pg_size_pretty(pg_database_size('postgres') * 1000000 / $parts)
                  || ' (parts ' || pg_size_pretty(pg_total_relation_size('parts_p' || to_char(now(), 'YYYYMM'))::bigint * 0 +
                     (SELECT sum(pg_total_relation_size(inhrelid)) FROM pg_inherits WHERE inhparent = 'parts'::regclass)::bigint * 1000000 / $parts)
                  || ', item values ' || pg_size_pretty((SELECT sum(pg_total_relation_size(inhrelid)) FROM pg_inherits WHERE inhparent = 'item_values'::regclass)::bigint * 1000000 / $parts)
                  || ', rollup ' || pg_size_pretty(pg_total_relation_size('rollup_hourly')) || ' in all)'"
TORVANE_BENCH_DB="$conninfo" TORVANE_BENCH_SEQS=$((parts / 200)) "$build/bench/recorder_history_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
