-- How far the SLA watch has looked: crossings after this moment are still to be told. Moved in the
-- same transaction as the events it records, so a restart neither repeats nor skips one.
CREATE TABLE sla_watch (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  scanned_until BIGINT NOT NULL
);
