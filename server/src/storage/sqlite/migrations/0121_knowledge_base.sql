-- Question-and-answer articles. product NULL: the article still needs one.
CREATE TABLE kb_articles (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  question TEXT NOT NULL,
  answer TEXT NOT NULL,
  link TEXT NOT NULL DEFAULT '',
  tags TEXT NOT NULL DEFAULT '[]',
  visibility TEXT NOT NULL DEFAULT 'internal' CHECK (visibility IN ('internal', 'public')),
  product TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX kb_articles_workspace ON kb_articles(workspace_id, updated_at DESC);

-- The workspace's products; a general one answers customers of every product.
CREATE TABLE kb_products (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  value TEXT NOT NULL,
  label TEXT NOT NULL,
  general INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, value)
) WITHOUT ROWID;

-- Search documents, keyed by kb_articles.seq: the texts after the service's own word folding (Arabic
-- light stems), then Porter stems for English from the tokenizer.
CREATE VIRTUAL TABLE kb_search USING fts5(question, answer, tags, tokenize = 'porter unicode61 remove_diacritics 2');
