-- Invitation tokens are kept as the lowercase hex of their SHA-256 rather than its raw bytes, which
-- are not text.
UPDATE agent_invitations SET token_hash = lower(hex(token_hash));
