# Shared by the recorder benchmarks: a PostgreSQL of the script's own in $work/pg on
# 127.0.0.1:$pg_port (run as the postgres user when started as root), ended by its pid.
pg_bin=/usr/lib/postgresql/15/bin
as_db_user=()
[ "$(id -u)" = 0 ] && as_db_user=(setpriv --reuid=postgres --regid=postgres --init-groups)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pg_start() { # $@: extra server settings (-c name=value)
    mkdir -p "$work/pg"
    [ "$(id -u)" = 0 ] && chown postgres: "$work/pg" "$work"
    "${as_db_user[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U torvane -A trust -E UTF8 --no-sync >"$work/initdb.log" 2>&1
    "${as_db_user[@]}" "$pg_bin/postgres" -D "$work/pg/data" -p "$pg_port" -k "$work/pg" \
        -c listen_addresses=127.0.0.1 "$@" >"$work/postgres.log" 2>&1 &
    pg_pid=$!
    for _ in $(seq 100); do "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && return 0; sleep 0.1; done
    echo "the database did not start (see $work/postgres.log)" >&2
    return 1
}
pg_stop() {
    [ -n "${pg_pid:-}" ] || return 0
    kill -INT "$pg_pid" 2>/dev/null || true
    wait "$pg_pid" 2>/dev/null || true
    pg_pid=
}
psql_q() { psql -X -q -A -t -h 127.0.0.1 -p "$pg_port" -U torvane -d postgres "$@"; }
