-- Text that compares and sorts regardless of case, as the embedded store's NOCASE: columns unique that
-- way (e-mail, user name, workspace nickname) and statements that compare or sort so. Being
-- nondeterministic, it refuses LIKE: such columns are matched with COLLATE "default" ILIKE.
CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

-- Functions that give statements shared with the embedded store the meaning they have there.
-- SUM over conditions counts the true ones; NULL over no rows, as SUM is.
CREATE FUNCTION sum_true_step(total bigint, v boolean) RETURNS bigint LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN v IS NULL THEN total ELSE COALESCE(total, 0) + v::int END';
CREATE AGGREGATE sum(boolean) (SFUNC = sum_true_step, STYPE = bigint);
-- MAX and MIN of two values (NULL when either is).
CREATE FUNCTION max(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL WHEN a >= b THEN a ELSE b END';
CREATE FUNCTION min(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL WHEN a <= b THEN a ELSE b END';
-- The elements of a JSON array held as text: key is the position, value a string's text or else the
-- element's JSON as written.
CREATE FUNCTION json_each(document text) RETURNS TABLE (key bigint, value text) LANGUAGE sql IMMUTABLE AS $$
  SELECT i - 1, CASE WHEN json_typeof(e) = 'string' THEN e #>> '{}' ELSE e::text END
  FROM json_array_elements(document::json) WITH ORDINALITY AS a(e, i)
$$;
-- A value of a JSON document held as text, by a path of $.name and $[index] steps: a string's text,
-- a number's digits, NULL for JSON null or nothing there.
CREATE FUNCTION json_extract(document text, path text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN path = '$' THEN document ELSE document::json #>> regexp_split_to_array(
    regexp_replace(regexp_replace(path, '\[(\d+)\]', '.\1', 'g'), '^\$\.', ''), '\.') END
$$;

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT COLLATE nocase NOT NULL UNIQUE,
  username TEXT COLLATE nocase NOT NULL UNIQUE,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);

-- Codes, refresh tokens and browser sessions are stored as SHA-256 digests, never in clear.
CREATE TABLE auth_codes (
  code_hash TEXT PRIMARY KEY,
  client_id TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  code_challenge TEXT NOT NULL,
  scope TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  family_id TEXT
);

-- One family per sign-in; rotation keeps the family, theft or sign-out revokes all of it.
CREATE TABLE token_families (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  client_id TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  revoked_at BIGINT
);

CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  family_id TEXT NOT NULL REFERENCES token_families(id) ON DELETE CASCADE,
  issued_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  rotated_at BIGINT
);
CREATE INDEX refresh_tokens_family ON refresh_tokens(family_id);

CREATE TABLE browser_sessions (
  session_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL
);
