-- Stations, products, parts with their item values (partitioned by month of the part's time),
-- and events. A part is stored once: its key is (station, run, seq); the part time is in the key
-- only because a partitioned table's keys must hold the partition column (a repeat of a
-- message carries the same time, so it meets the same key).
CREATE TABLE stations (
    station_id serial PRIMARY KEY,
    name text NOT NULL UNIQUE,
    first_seen timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE products (
    product_id serial PRIMARY KEY,
    name text NOT NULL UNIQUE
);
CREATE TABLE parts (
    station_id int NOT NULL,
    run bigint NOT NULL,
    seq bigint NOT NULL,
    part_time timestamptz NOT NULL,
    sent_time timestamptz NOT NULL,
    stored_at timestamptz NOT NULL DEFAULT clock_timestamp(),
    product_id int NOT NULL,
    operator text NOT NULL,
    ok boolean NOT NULL,
    present boolean NOT NULL,
    timed_out boolean NOT NULL,
    trigger text NOT NULL,
    frames bigint[] NOT NULL,
    part_numbers bigint[] NOT NULL,
    cameras_inspected smallint NOT NULL, -- bit n: camera n checked items
    cameras_ok smallint NOT NULL,        -- bit n: all of camera n's items passed
    inspect_ms real,
    PRIMARY KEY (station_id, run, seq, part_time)
) PARTITION BY RANGE (part_time);
CREATE INDEX parts_station_time ON parts (station_id, part_time);
-- verdict: 0 pass, 1 too small, 2 too large, 3 error
CREATE TABLE item_values (
    station_id int NOT NULL,
    run bigint NOT NULL,
    seq bigint NOT NULL,
    part_time timestamptz NOT NULL,
    item_no smallint NOT NULL,
    camera smallint NOT NULL,
    value double precision,
    lo double precision,
    hi double precision,
    verdict smallint NOT NULL,
    reason text NOT NULL
) PARTITION BY RANGE (part_time);
CREATE INDEX item_values_part ON item_values (station_id, run, seq);
CREATE TABLE item_names (
    product_id int NOT NULL,
    item_no int NOT NULL,
    name text NOT NULL,
    lo double precision,
    hi double precision,
    PRIMARY KEY (product_id, item_no)
);
CREATE TABLE events (
    station_id int NOT NULL,
    run bigint NOT NULL,
    seq bigint NOT NULL,
    event_time timestamptz NOT NULL,
    kind text NOT NULL,
    details jsonb NOT NULL,
    PRIMARY KEY (station_id, run, seq)
);
CREATE INDEX events_station_time ON events (station_id, event_time);

-- The month partitions of parts and item_values holding `t`, made when missing. Callers may
-- race: the advisory lock makes one of them create, the others find.
CREATE FUNCTION torvane_ensure_month(t timestamptz) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    m timestamptz := date_trunc('month', t AT TIME ZONE 'UTC') AT TIME ZONE 'UTC';
    suffix text := to_char(m AT TIME ZONE 'UTC', 'YYYYMM');
    tab text;
BEGIN
    PERFORM pg_advisory_xact_lock(7370001);
    FOREACH tab IN ARRAY ARRAY['parts', 'item_values'] LOOP
        IF to_regclass(tab || '_p' || suffix) IS NULL THEN
            EXECUTE format('CREATE TABLE %I PARTITION OF %I FOR VALUES FROM (%L) TO (%L)',
                           tab || '_p' || suffix, tab, m, m + interval '1 month');
        END IF;
    END LOOP;
END $$;

-- Drops the month partitions that end on or before `cutoff`; returns how many tables went.
CREATE FUNCTION torvane_drop_before(cutoff timestamptz) RETURNS int LANGUAGE plpgsql AS $$
DECLARE
    r record;
    n int := 0;
BEGIN
    PERFORM pg_advisory_xact_lock(7370001);
    FOR r IN SELECT c.relname FROM pg_inherits i
             JOIN pg_class c ON c.oid = i.inhrelid
             JOIN pg_class p ON p.oid = i.inhparent
             WHERE p.relname IN ('parts', 'item_values') AND c.relname ~ '_p[0-9]{6}$'
    LOOP
        IF (to_timestamp(right(r.relname, 6), 'YYYYMM') AT TIME ZONE 'UTC')::timestamp
               + interval '1 month' <= (cutoff AT TIME ZONE 'UTC') THEN
            EXECUTE format('DROP TABLE %I', r.relname);
            n := n + 1;
        END IF;
    END LOOP;
    RETURN n;
END $$;
