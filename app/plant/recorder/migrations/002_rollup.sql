-- The hourly rollup the charts read (item_no 0: the parts themselves; n_values, sum, sumsq,
-- min, max over the items' numeric values) and the limit changes of teach saves. Both are
-- filled from what an older schema already holds.
CREATE TABLE rollup_hourly (
    hour timestamptz NOT NULL,
    station_id int NOT NULL,
    product_id int NOT NULL,
    item_no int NOT NULL,
    n bigint NOT NULL,
    n_ok bigint NOT NULL,
    n_ng bigint NOT NULL,
    n_values bigint NOT NULL,
    sum double precision NOT NULL,
    sumsq double precision NOT NULL,
    min double precision,
    max double precision,
    PRIMARY KEY (hour, station_id, product_id, item_no)
);
CREATE INDEX rollup_product_item ON rollup_hourly (product_id, item_no, hour);

INSERT INTO rollup_hourly
SELECT date_trunc('hour', part_time AT TIME ZONE 'UTC') AT TIME ZONE 'UTC', station_id, product_id, 0,
       count(*), count(*) FILTER (WHERE ok), count(*) FILTER (WHERE NOT ok), 0, 0, 0, NULL, NULL
FROM parts GROUP BY 1, 2, 3;
INSERT INTO rollup_hourly
SELECT date_trunc('hour', v.part_time AT TIME ZONE 'UTC') AT TIME ZONE 'UTC', v.station_id, p.product_id, v.item_no,
       count(*), count(*) FILTER (WHERE v.verdict = 0), count(*) FILTER (WHERE v.verdict <> 0),
       count(v.value), coalesce(sum(v.value), 0), coalesce(sum(v.value * v.value), 0),
       min(v.value), max(v.value)
FROM item_values v
JOIN parts p USING (station_id, run, seq, part_time)
GROUP BY 1, 2, 3, 4;

CREATE TABLE limit_changes (
    station_id int NOT NULL,
    run bigint NOT NULL,
    seq bigint NOT NULL,
    idx int NOT NULL,
    change_time timestamptz NOT NULL,
    operator text NOT NULL,
    what text NOT NULL,
    file text NOT NULL,
    section text NOT NULL,
    key text NOT NULL,
    old_value text NOT NULL,
    new_value text NOT NULL,
    PRIMARY KEY (station_id, run, seq, idx)
);
INSERT INTO limit_changes
SELECT e.station_id, e.run, e.seq, c.idx::int, e.event_time,
       coalesce(e.details->>'operator', ''), coalesce(e.details->>'what', ''),
       c.ch->>'file', c.ch->>'section', c.ch->>'key', c.ch->>'old', c.ch->>'new'
FROM events e
CROSS JOIN LATERAL jsonb_array_elements(coalesce(e.details->'changes', '[]')) WITH ORDINALITY AS c(ch, idx)
WHERE e.kind = 'teach_saved';
