-- Invitation tokens were kept as hex digests from the start here; nothing to convert.
SELECT 1;
