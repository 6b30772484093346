-- Each station's last status, and what the recorders refused, counted by reason.
ALTER TABLE stations ADD COLUMN last_seen timestamptz, ADD COLUMN online boolean,
    ADD COLUMN status jsonb;
CREATE TABLE refused (
    reason text PRIMARY KEY,
    n bigint NOT NULL
);
