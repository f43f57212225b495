-- A closed account can only sign in again, which reopens it; once purge_after has passed its
-- personal data is erased and what it wrote stays, under "Deleted user".
ALTER TABLE users ADD COLUMN closed_at BIGINT;
ALTER TABLE users ADD COLUMN purge_after BIGINT;
CREATE INDEX users_purge_after ON users(purge_after) WHERE purge_after IS NOT NULL;
