-- The full directory record: names, commercial fields kept as given, entries labelled by attributes.
ALTER TABLE contacts ADD COLUMN title TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN first_name TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN last_name TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN company_name TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN entry_status INTEGER NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN credit_limit DOUBLE PRECISION NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN default_discount_percentage DOUBLE PRECISION NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN tax_number TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN place_of_supply TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN currency_id TEXT;
ALTER TABLE contacts ADD COLUMN payment_terms_id TEXT;
ALTER TABLE contacts ADD COLUMN logo_key TEXT;
ALTER TABLE contacts ADD COLUMN created_by TEXT NOT NULL DEFAULT '';
ALTER TABLE contacts ADD COLUMN updated_at BIGINT NOT NULL DEFAULT 0;
-- An imported record's identity at its source; an import finds it again by these.
ALTER TABLE contacts ADD COLUMN external_source TEXT;
ALTER TABLE contacts ADD COLUMN external_id TEXT;
-- Set on contacts made for an incoming mobile number, so one number never makes two contacts.
ALTER TABLE contacts ADD COLUMN mobile_key TEXT;
CREATE UNIQUE INDEX contacts_external ON contacts(workspace_id, external_source, external_id)
  WHERE external_id IS NOT NULL;
CREATE UNIQUE INDEX contacts_mobile ON contacts(workspace_id, mobile_key) WHERE mobile_key IS NOT NULL;
CREATE INDEX contacts_parent ON contacts(parent_id) WHERE parent_id IS NOT NULL;
UPDATE contacts SET first_name = name WHERE type = 0;
UPDATE contacts SET company_name = name WHERE type != 0;
UPDATE contacts SET updated_at = created_at;

-- Codes are taken inside the creating transaction: a failed creation leaves no gap.
CREATE TABLE contact_code_counters (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  type INTEGER NOT NULL,
  last_number BIGINT NOT NULL,
  PRIMARY KEY (workspace_id, type)
);

-- Labels of entries (0 e-mail, 1 phone, 2 address), tags (3), units (4) and payment terms (5).
-- Built-in labels have no workspace and are offered to every workspace.
CREATE TABLE attributes (
  id TEXT PRIMARY KEY,
  workspace_id TEXT REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  attribute_type INTEGER NOT NULL CHECK (attribute_type BETWEEN 0 AND 5),
  entry_type INTEGER NOT NULL DEFAULT 1 CHECK (entry_type IN (0, 1)),
  entry_status INTEGER NOT NULL DEFAULT 0 CHECK (entry_status IN (0, 1)),
  created_by TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE
);
CREATE INDEX attributes_workspace_type ON attributes(workspace_id, attribute_type, name);
INSERT INTO attributes (id, workspace_id, name, attribute_type, entry_type, created_at) VALUES
  ('37e32dbd-0769-44c6-8a70-818f94c0daa9', NULL, 'Work', 0, 0, 0),
  ('5b1f0c1e-2d3a-4c5e-9f60-7a8b9c0d1e21', NULL, 'Personal', 0, 0, 0),
  ('d019d7f3-c5ae-4d85-8ed1-223a6087ffea', NULL, 'Mobile', 1, 0, 0),
  ('6c2e1d2f-3e4b-4d6f-8a71-8b9cad0e1f32', NULL, 'Work', 1, 0, 0),
  ('7d3f2e30-4f5c-4e70-9b82-9cadbe1f2043', NULL, 'Home', 1, 0, 0),
  ('fc66be9d-9756-410a-b012-4b7e7c9d5c44', NULL, 'Work', 2, 0, 0),
  ('8e403f41-5061-4f81-8c93-adbecf203154', NULL, 'Home', 2, 0, 0),
  ('9f514052-6172-4092-9da4-becfd0314265', NULL, 'Billing', 2, 0, 0),
  ('a0625163-7283-41a3-8eb5-cfd0e1425376', NULL, 'Net 30', 5, 0, 0),
  ('b1736274-8394-42b4-9fc6-d0e1f2536487', NULL, 'Due on receipt', 5, 0, 0);

CREATE TABLE contact_emails (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  attribute_id TEXT NOT NULL,
  attribute_label TEXT,
  email TEXT NOT NULL,
  is_primary INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (contact_id, position)
);
CREATE INDEX contact_emails_attribute ON contact_emails(attribute_id);

-- digits: the number without formatting, for look-ups by number.
CREATE TABLE contact_phones (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  workspace_id TEXT NOT NULL,
  attribute_id TEXT NOT NULL,
  attribute_label TEXT,
  country_id TEXT,
  number TEXT NOT NULL,
  digits TEXT NOT NULL,
  is_primary INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (contact_id, position)
);
CREATE INDEX contact_phones_digits ON contact_phones(workspace_id, digits);
CREATE INDEX contact_phones_attribute ON contact_phones(attribute_id);

CREATE TABLE contact_addresses (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  attribute_id TEXT NOT NULL,
  attribute_label TEXT,
  line1 TEXT NOT NULL DEFAULT '',
  line2 TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  region TEXT NOT NULL DEFAULT '',
  postal_code TEXT NOT NULL DEFAULT '',
  country_id TEXT,
  latitude TEXT NOT NULL DEFAULT '',
  longitude TEXT NOT NULL DEFAULT '',
  is_primary INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (contact_id, position)
);
CREATE INDEX contact_addresses_attribute ON contact_addresses(attribute_id);

INSERT INTO contact_emails (contact_id, position, attribute_id, email, is_primary)
  SELECT id, 0, '37e32dbd-0769-44c6-8a70-818f94c0daa9', email, 1 FROM contacts WHERE email != '';
INSERT INTO contact_phones (contact_id, position, workspace_id, attribute_id, number, digits, is_primary)
  SELECT id, 0, workspace_id, 'd019d7f3-c5ae-4d85-8ed1-223a6087ffea', phone,
         replace(replace(replace(replace(replace(phone, ' ', ''), '+', ''), '-', ''), '(', ''), ')', ''), 1
  FROM contacts WHERE phone != '';

-- Links between two records of one workspace, seen from either side.
CREATE TABLE associated_contacts (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  associated_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  related_name TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  UNIQUE (contact_id, associated_id),
  CHECK (contact_id != associated_id)
);
CREATE INDEX associated_contacts_other ON associated_contacts(associated_id);
INSERT INTO associated_contacts (id, workspace_id, contact_id, associated_id, related_name, created_at)
  SELECT gen_random_uuid()::text,
         workspace_id, parent_id, id, 'Member', created_at
  FROM contacts WHERE parent_id IS NOT NULL;

-- Searched by any three or more characters of names, code, e-mails and phone numbers, regardless of
-- case (trigrams); keyed by contacts.rowid and written by the store with the record.
CREATE TABLE contact_search (
  rowid BIGINT PRIMARY KEY,
  text TEXT NOT NULL
);
CREATE INDEX contact_search_text ON contact_search USING gin (text gin_trgm_ops);
INSERT INTO contact_search (rowid, text)
  SELECT rowid, name || ' ' || display_name || ' ' || company_name || ' ' || code || ' ' || email || ' ' || phone
  FROM contacts;

-- Custom fields: definitions per workspace and record kind; values kept as text.
CREATE TABLE custom_field_definitions (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  entity_type TEXT NOT NULL CHECK (entity_type IN ('contact', 'organization', 'ticket')),
  name TEXT NOT NULL,
  label TEXT NOT NULL,
  field_type TEXT NOT NULL,
  placeholder TEXT NOT NULL DEFAULT '',
  is_required INTEGER NOT NULL DEFAULT 0,
  options TEXT NOT NULL DEFAULT '[]',
  entry_status INTEGER NOT NULL DEFAULT 1,
  default_value TEXT NOT NULL DEFAULT '',
  tooltip TEXT NOT NULL DEFAULT '',
  position BIGINT NOT NULL,
  created_at BIGINT NOT NULL,
  UNIQUE (workspace_id, entity_type, name)
);
CREATE INDEX custom_field_definitions_entity ON custom_field_definitions(workspace_id, entity_type, position);

CREATE TABLE contact_field_values (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  field_definition_id TEXT NOT NULL REFERENCES custom_field_definitions(id),
  value TEXT NOT NULL,
  PRIMARY KEY (contact_id, field_definition_id)
);
CREATE INDEX contact_field_values_field ON contact_field_values(field_definition_id, value);

-- Reference lists of the address and phone forms.
CREATE TABLE countries (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone_number_code TEXT NOT NULL,
  phone_digit_count BIGINT NOT NULL,
  region_label TEXT NOT NULL,
  postal_label TEXT NOT NULL
);
INSERT INTO countries VALUES
  ('AE', 'United Arab Emirates', '+971', 9, 'Emirate', 'Postal code'),
  ('AR', 'Argentina', '+54', 10, 'Province', 'Postal code'),
  ('AT', 'Austria', '+43', 10, 'State', 'Postal code'),
  ('AU', 'Australia', '+61', 9, 'State / Territory', 'Postcode'),
  ('BD', 'Bangladesh', '+880', 10, 'Division', 'Postal code'),
  ('BE', 'Belgium', '+32', 9, 'Province', 'Postal code'),
  ('BH', 'Bahrain', '+973', 8, 'Governorate', 'Postal code'),
  ('BR', 'Brazil', '+55', 11, 'State', 'CEP'),
  ('CA', 'Canada', '+1', 10, 'Province / Territory', 'Postal code'),
  ('CH', 'Switzerland', '+41', 9, 'Canton', 'Postal code'),
  ('CN', 'China', '+86', 11, 'Province', 'Postal code'),
  ('DE', 'Germany', '+49', 11, 'State', 'Postleitzahl'),
  ('DK', 'Denmark', '+45', 8, 'Region', 'Postal code'),
  ('EG', 'Egypt', '+20', 10, 'Governorate', 'Postal code'),
  ('ES', 'Spain', '+34', 9, 'Province', 'Postal code'),
  ('FI', 'Finland', '+358', 10, 'Region', 'Postal code'),
  ('FR', 'France', '+33', 9, 'Region', 'Code postal'),
  ('GB', 'United Kingdom', '+44', 10, 'County', 'Postcode'),
  ('GR', 'Greece', '+30', 10, 'Region', 'Postal code'),
  ('HK', 'Hong Kong', '+852', 8, 'District', 'Postal code'),
  ('ID', 'Indonesia', '+62', 11, 'Province', 'Postal code'),
  ('IE', 'Ireland', '+353', 9, 'County', 'Eircode'),
  ('IL', 'Israel', '+972', 9, 'District', 'Postal code'),
  ('IN', 'India', '+91', 10, 'State', 'PIN code'),
  ('IT', 'Italy', '+39', 10, 'Province', 'CAP'),
  ('JO', 'Jordan', '+962', 9, 'Governorate', 'Postal code'),
  ('JP', 'Japan', '+81', 10, 'Prefecture', 'Postal code'),
  ('KE', 'Kenya', '+254', 9, 'County', 'Postal code'),
  ('KR', 'South Korea', '+82', 10, 'Province', 'Postal code'),
  ('KW', 'Kuwait', '+965', 8, 'Governorate', 'Postal code'),
  ('LB', 'Lebanon', '+961', 8, 'Governorate', 'Postal code'),
  ('LK', 'Sri Lanka', '+94', 9, 'Province', 'Postal code'),
  ('MA', 'Morocco', '+212', 9, 'Region', 'Postal code'),
  ('MX', 'Mexico', '+52', 10, 'State', 'Código postal'),
  ('MY', 'Malaysia', '+60', 9, 'State', 'Postcode'),
  ('NG', 'Nigeria', '+234', 10, 'State', 'Postal code'),
  ('NL', 'Netherlands', '+31', 9, 'Province', 'Postcode'),
  ('NO', 'Norway', '+47', 8, 'County', 'Postal code'),
  ('NP', 'Nepal', '+977', 10, 'Province', 'Postal code'),
  ('NZ', 'New Zealand', '+64', 9, 'Region', 'Postcode'),
  ('OM', 'Oman', '+968', 8, 'Governorate', 'Postal code'),
  ('PH', 'Philippines', '+63', 10, 'Province', 'ZIP code'),
  ('PK', 'Pakistan', '+92', 10, 'Province', 'Postal code'),
  ('PL', 'Poland', '+48', 9, 'Voivodeship', 'Postal code'),
  ('PT', 'Portugal', '+351', 9, 'District', 'Postal code'),
  ('QA', 'Qatar', '+974', 8, 'Municipality', 'Postal code'),
  ('SA', 'Saudi Arabia', '+966', 9, 'Province', 'Postal code'),
  ('SE', 'Sweden', '+46', 9, 'County', 'Postal code'),
  ('SG', 'Singapore', '+65', 8, 'Region', 'Postal code'),
  ('TH', 'Thailand', '+66', 9, 'Province', 'Postal code'),
  ('TR', 'Türkiye', '+90', 10, 'Province', 'Postal code'),
  ('TZ', 'Tanzania', '+255', 9, 'Region', 'Postal code'),
  ('UG', 'Uganda', '+256', 9, 'Region', 'Postal code'),
  ('US', 'United States', '+1', 10, 'State', 'ZIP code'),
  ('VN', 'Vietnam', '+84', 9, 'Province', 'Postal code'),
  ('ZA', 'South Africa', '+27', 9, 'Province', 'Postal code');

CREATE TABLE currencies (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  symbol TEXT NOT NULL,
  decimals BIGINT NOT NULL
);
INSERT INTO currencies VALUES
  ('AED', 'UAE Dirham', 'د.إ', 2), ('AUD', 'Australian Dollar', 'A$', 2), ('BHD', 'Bahraini Dinar', '.د.ب', 3),
  ('BRL', 'Brazilian Real', 'R$', 2), ('CAD', 'Canadian Dollar', 'C$', 2), ('CHF', 'Swiss Franc', 'CHF', 2),
  ('CNY', 'Chinese Yuan', '¥', 2), ('EGP', 'Egyptian Pound', 'E£', 2), ('EUR', 'Euro', '€', 2),
  ('GBP', 'Pound Sterling', '£', 2), ('INR', 'Indian Rupee', '₹', 2), ('JPY', 'Japanese Yen', '¥', 0),
  ('KWD', 'Kuwaiti Dinar', 'د.ك', 3), ('MXN', 'Mexican Peso', 'Mex$', 2), ('NGN', 'Nigerian Naira', '₦', 2),
  ('OMR', 'Omani Rial', 'ر.ع.', 3), ('QAR', 'Qatari Riyal', 'ر.ق', 2), ('SAR', 'Saudi Riyal', 'ر.س', 2),
  ('SGD', 'Singapore Dollar', 'S$', 2), ('USD', 'US Dollar', '$', 2), ('ZAR', 'South African Rand', 'R', 2);
