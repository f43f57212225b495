import { Alert, Anchor, Badge, Button, Card, Group, Modal, Select, Skeleton, Stack, Table, Text, TextInput, Textarea, Title } from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useRef, useState } from 'react'
import { useParams } from 'react-router'
import { confirm, notificationCentre, serviceData, serviceKey, useT } from '../../../core'
import { knowledgeBaseApi } from '../../api'
import type { Article, ArticlePayload, Product } from '../../model/integration'
import {
  articlePayload,
  EMPTY_FORM,
  emptyState,
  formFromArticle,
  formProblem,
  NEEDS_PRODUCT,
  productHintKey,
  productLabel,
  savedToastKey,
  saveErrorText,
  tagsText,
  usableProducts,
  visibilityLabelKey,
  type ArticleForm,
} from '../../model/knowledge'
import { ArticleMarkdown } from './article-markdown'

type Translate = ReturnType<typeof useT>
const LIMIT = 10

interface Page {
  items: Article[]
  total: number
  pages: number
}

function pageOf(body: { data?: unknown; total?: number }): Page {
  const d = (body.data && typeof body.data === 'object' && 'data' in body.data ? (body.data as { data: unknown }).data : body.data) as
    { items?: Article[]; pagination?: { total?: number; total_pages?: number; totalPages?: number } } | Article[] | undefined
  const items = Array.isArray(d) ? d : (d?.items ?? [])
  const pagination = Array.isArray(d) ? undefined : d?.pagination
  const total = pagination?.total ?? body.total ?? items.length
  const pages = Math.max(1, pagination?.total_pages ?? pagination?.totalPages ?? Math.ceil(total / LIMIT))
  return { items, total, pages }
}

async function saveArticle(nickname: string, id: string | null, payload: ArticlePayload): Promise<{ ok: boolean; text: string }> {
  try {
    const res = id
      ? await knowledgeBaseApi.update(nickname, { entry_id: id, body: payload })
      : await knowledgeBaseApi.create(nickname, { body: payload })
    const body = (await res.json().catch(() => null)) as { success?: boolean; errors?: unknown; message?: unknown } | null
    return { ok: res.ok && body?.success !== false, text: saveErrorText(body, '') }
  } catch (error) {
    return { ok: false, text: error instanceof Error ? error.message : '' }
  }
}

function ArticleDialog({
  nickname,
  editing,
  initial,
  suggested,
  products,
  onClose,
  onSaved,
}: {
  nickname: string
  editing: string | null
  initial: ArticleForm
  suggested?: string
  products: Product[]
  onClose: () => void
  onSaved: () => void
}) {
  const t = useT('integrations')
  const [form, setForm] = useState(initial)
  const [saving, setSaving] = useState(false)
  const set = (patch: Partial<ArticleForm>) => setForm((f) => ({ ...f, ...patch }))
  const save = async () => {
    const problem = formProblem(form, products)
    if (problem) return notificationCentre.shortToast(t(problem), 'warning')
    const payload = articlePayload(form)
    setSaving(true)
    const r = await saveArticle(nickname, editing, payload)
    setSaving(false)
    if (!r.ok) return notificationCentre.shortToast(r.text || t('kb.saveFailed'), 'error')
    notificationCentre.shortToast(t(savedToastKey(!editing, payload)), 'success')
    onSaved()
  }
  const hint = productHintKey(Boolean(editing), form, products, suggested)
  return (
    <Modal opened onClose={onClose} title={t(editing ? 'kb.editTitle' : 'kb.createTitle')} size="lg">
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          {t(editing ? 'kb.editIntro' : 'kb.createIntro')}
        </Text>
        {products.length ? (
          <Select
            label={t('kb.product')}
            placeholder={t('kb.chooseProduct')}
            data={products.map((p) => ({ value: p.value, label: p.general ? t('kb.generalOption', { label: p.label }) : p.label }))}
            value={form.product || null}
            onChange={(v) => set({ product: v ?? '' })}
            description={t(hint, { product: suggested ? productLabel(suggested, products) : '' })}
          />
        ) : null}
        <TextInput
          label={t('kb.question')}
          placeholder={t('kb.questionPlaceholder')}
          value={form.question}
          onChange={(e) => set({ question: e.currentTarget.value })}
        />
        <Textarea
          label={t('kb.answer')}
          placeholder={t('kb.answerPlaceholder')}
          autosize
          minRows={4}
          value={form.answer}
          onChange={(e) => set({ answer: e.currentTarget.value })}
        />
        <TextInput
          label={t('kb.link')}
          type="url"
          placeholder="https://help.example.com/articles/reset-password"
          value={form.link}
          onChange={(e) => set({ link: e.currentTarget.value })}
        />
        <TextInput
          label={t('kb.tags')}
          placeholder="billing, account, login"
          description={t('kb.tagsHint')}
          value={form.tags}
          onChange={(e) => set({ tags: e.currentTarget.value })}
        />
        <Select
          label={t('kb.visibility')}
          data={[
            { value: 'internal', label: t('kb.internalOnly') },
            { value: 'public', label: t('kb.public') },
          ]}
          value={form.visibility}
          allowDeselect={false}
          onChange={(v) => set({ visibility: v === 'public' ? 'public' : 'internal', visibilityKnown: true })}
          description={t(form.visibility === 'public' ? 'kb.publicHint' : 'kb.internalHint')}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('tokens.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving}>
            {saving ? t('kb.saving') : t('kb.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

function ArticleRow({
  a,
  products,
  t,
  onEdit,
  onDelete,
}: {
  a: Article
  products: Product[]
  t: Translate
  onEdit: () => void
  onDelete: () => void
}) {
  return (
    <Table.Tr data-article={a.id}>
      <Table.Td>{a.question}</Table.Td>
      {products.length ? (
        <Table.Td>
          {a.needs_product ? (
            <Badge color="orange">{t('kb.needsProduct')}</Badge>
          ) : a.product ? (
            <Badge variant="light">{productLabel(a.product, products)}</Badge>
          ) : null}
        </Table.Td>
      ) : null}
      <Table.Td>
        <Badge color={visibilityLabelKey(a.visibility) === 'kb.public' ? 'green' : 'gray'}>{t(visibilityLabelKey(a.visibility))}</Badge>
      </Table.Td>
      <Table.Td maw={360}>
        <ArticleMarkdown text={a.answer} />
      </Table.Td>
      <Table.Td>{tagsText(a.tags)}</Table.Td>
      <Table.Td>
        {a.link ? (
          <Anchor href={a.link} target="_blank" rel="noopener noreferrer">
            {t('kb.open')}
          </Anchor>
        ) : (
          '—'
        )}
      </Table.Td>
      <Table.Td>
        <Group gap={4} wrap="nowrap">
          <Button size="xs" variant="default" onClick={onEdit}>
            {t('kb.edit')}
          </Button>
          <Button size="xs" color="red" variant="light" onClick={onDelete}>
            {t('kb.delete')}
          </Button>
        </Group>
      </Table.Td>
    </Table.Tr>
  )
}

export function KnowledgePage() {
  const { nickname = '' } = useParams()
  const t = useT('integrations')
  const client = useQueryClient()
  const [search, setSearch] = useState('')
  const [applied, setApplied] = useState('')
  const [visibility, setVisibility] = useState('')
  const [product, setProduct] = useState('')
  const [page, setPage] = useState(1)
  const [dialog, setDialog] = useState<{ id: string | null; form: ArticleForm; suggested?: string } | null>(null)
  const seq = useRef(0)

  const productsQuery = useQuery({
    queryKey: serviceKey(nickname, 'admin', 'kb-products'),
    queryFn: async () => usableProducts((await serviceData<{ data: unknown }>(() => knowledgeBaseApi.products(nickname), '')).data),
    retry: false,
  })
  const products = productsQuery.data ?? []
  const args = { page, q: applied, visibility, product: product === NEEDS_PRODUCT ? '' : product, needs_product: product === NEEDS_PRODUCT }
  const listKey = serviceKey(nickname, 'admin', 'kb-list', args)
  const list = useQuery({
    queryKey: listKey,
    queryFn: async () => {
      const mine = ++seq.current
      const res = await knowledgeBaseApi.list(nickname, args)
      if (mine !== seq.current) throw new Error('superseded')
      if (res.status === 404) return { items: [], total: 0, pages: 1 }
      const body = (await res.json().catch(() => null)) as { data?: unknown; total?: number; message?: string; success?: boolean } | null
      if (!res.ok || !body || body.success === false) throw new Error(body?.message || t('kb.loadFailed'))
      return pageOf(body)
    },
    retry: false,
  })
  const reload = () => void client.invalidateQueries({ queryKey: serviceKey(nickname, 'admin', 'kb-list') })
  const choose = (setter: (v: string) => void, current: string) => (v: string | null) => {
    if ((v ?? '') === current) return
    setter(v ?? '')
    setPage(1)
  }

  const edit = async (a: Article) => {
    try {
      const res = await knowledgeBaseApi.get(nickname, { entry_id: a.id })
      const body = (await res.json().catch(() => null)) as { data?: Article; message?: string } | null
      const article = (body?.data ?? body) as Article | null
      if (!res.ok || !article?.id) return notificationCentre.shortToast(body?.message || t('kb.loadOneFailed'), 'error')
      setDialog({ id: article.id, form: formFromArticle(article), suggested: article.needs_product ? article.suggested_product : undefined })
    } catch {
      notificationCentre.shortToast(t('kb.loadOneFailed'), 'error')
    }
  }
  const remove = async (a: Article) => {
    if (!(await confirm(t('kb.deleteConfirm'), { confirmText: t('kb.delete'), destructive: true }))) return
    const res = await knowledgeBaseApi.delete(nickname, { entry_id: a.id }).catch(() => null)
    if (res?.ok) return reload()
    const body = (await res?.json().catch(() => null)) as { message?: string } | null
    notificationCentre.shortToast(body?.message || t('kb.deleteFailed'), 'error')
  }

  const data = list.data
  const empty = emptyState(visibility, product, products)
  return (
    <Stack gap="md">
      <Group justify="space-between">
        <Title order={2}>{t('kb.title')}</Title>
        <Button onClick={() => setDialog({ id: null, form: EMPTY_FORM })}>{t('kb.createEntry')}</Button>
      </Group>
      <Group>
        <TextInput
          placeholder={t('kb.searchPlaceholder')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              setApplied(search.trim())
              setPage(1)
            }
          }}
          aria-label={t('kb.searchPlaceholder')}
        />
        <Select
          aria-label={t('kb.visibility')}
          data={[
            { value: '', label: t('kb.allArticles') },
            { value: 'internal', label: t('kb.internalOnly') },
            { value: 'public', label: t('kb.public') },
          ]}
          value={visibility}
          allowDeselect={false}
          onChange={choose(setVisibility, visibility)}
        />
        {products.length ? (
          <Select
            aria-label={t('kb.product')}
            data={[
              { value: '', label: t('kb.allProducts') },
              ...products.map((p) => ({ value: p.value, label: p.label })),
              { value: NEEDS_PRODUCT, label: t('kb.needsProduct') },
            ]}
            value={product}
            allowDeselect={false}
            onChange={choose(setProduct, product)}
          />
        ) : null}
        <Text c="dimmed">{t('kb.total', { total: data?.total ?? 0 })}</Text>
      </Group>
      {list.isPending ? (
        <Stack>
          {Array.from({ length: 5 }, (_, i) => (
            <Skeleton key={i} height={36} />
          ))}
        </Stack>
      ) : null}
      {list.error ? <Alert color="red">{list.error.message || t('kb.loadFailed')}</Alert> : null}
      {data && data.items.length === 0 ? (
        <Card withBorder>
          <Title order={4}>{t(empty.title)}</Title>
          <Text c="dimmed">{t(empty.text, empty.values ?? {})}</Text>
          <Group mt="sm">
            <Button onClick={() => setDialog({ id: null, form: EMPTY_FORM })}>{t('kb.createEntry')}</Button>
            <Anchor href="/docs">{t('kb.learnMore')}</Anchor>
          </Group>
        </Card>
      ) : null}
      {data && data.items.length ? (
        <Table striped withTableBorder data-testid="kb-table">
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('kb.question')}</Table.Th>
              {products.length ? <Table.Th>{t('kb.product')}</Table.Th> : null}
              <Table.Th>{t('kb.visibility')}</Table.Th>
              <Table.Th>{t('kb.answer')}</Table.Th>
              <Table.Th>{t('kb.tags')}</Table.Th>
              <Table.Th>{t('kb.link')}</Table.Th>
              <Table.Th>{t('kb.actions')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {data.items.map((a) => (
              <ArticleRow key={a.id} a={a} products={products} t={t} onEdit={() => void edit(a)} onDelete={() => void remove(a)} />
            ))}
          </Table.Tbody>
        </Table>
      ) : null}
      {data ? (
        <Group>
          <Button size="xs" variant="default" disabled={page <= 1} onClick={() => setPage((p) => p - 1)}>
            {t('kb.prev')}
          </Button>
          <Text size="sm">{t('kb.page', { page, pages: data.pages })}</Text>
          <Button size="xs" variant="default" disabled={page >= data.pages} onClick={() => setPage((p) => p + 1)}>
            {t('kb.next')}
          </Button>
        </Group>
      ) : null}
      {dialog ? (
        <ArticleDialog
          nickname={nickname}
          editing={dialog.id}
          initial={dialog.form}
          suggested={dialog.suggested}
          products={products}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null)
            reload()
          }}
        />
      ) : null}
    </Stack>
  )
}
