-- One-time codes and the record of their sends are kept per address and purpose, under a keyed
-- digest of the address, for addresses with and without an account alike: what a request about an
-- address answers then cannot tell whether it has an account.
DROP TABLE one_time_codes;
DROP TABLE code_sends;

CREATE TABLE address_codes (
  address_key TEXT NOT NULL,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  wrong_tries BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (address_key, purpose)
);
CREATE INDEX address_codes_expiry ON address_codes(expires_at);

-- The code sent at sign-up does not hold back the first resend: the person may have lost the mail.
CREATE TABLE address_code_sends (
  address_key TEXT NOT NULL,
  purpose TEXT NOT NULL,
  sent_at BIGINT NOT NULL,
  at_sign_up INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX address_code_sends_key ON address_code_sends(address_key, purpose, sent_at);
CREATE INDEX address_code_sends_time ON address_code_sends(sent_at);
