// Knowledge base rules: the article payload, visibility, product labels and the screen's texts.
import type { Article, ArticlePayload, Product } from './integration'

export const NEEDS_PRODUCT = '__needs_product__'

export type Visibility = 'internal' | 'public'

/** "internal" / "public" after trimming and lower-casing, else null (unrecognised). */
export function recognisedVisibility(value: unknown): Visibility | null {
  if (typeof value !== 'string') return null
  const v = value.trim().toLowerCase()
  return v === 'internal' || v === 'public' ? v : null
}

export function visibilityLabelKey(value: unknown): string {
  return recognisedVisibility(value) === 'public' ? 'kb.public' : 'kb.internalOnly'
}

export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((t) => t.trim())
    .filter((t) => t !== '')
}

export function tagsText(tags: Article['tags']): string {
  if (Array.isArray(tags)) return tags.join(', ')
  return typeof tags === 'string' ? tags : ''
}

export function usableProducts(list: unknown): Product[] {
  if (!Array.isArray(list)) return []
  return list.filter((p): p is Product => !!p && typeof p.value === 'string' && typeof p.label === 'string')
}

export interface ArticleForm {
  question: string
  answer: string
  link: string
  tags: string
  visibility: Visibility
  /** Whether the visibility may be sent: recognised when loaded, or chosen by the user. */
  visibilityKnown: boolean
  product: string
}

export const EMPTY_FORM: ArticleForm = { question: '', answer: '', link: '', tags: '', visibility: 'internal', visibilityKnown: true, product: '' }

export function formFromArticle(a: Article): ArticleForm {
  const v = recognisedVisibility(a.visibility)
  return {
    question: a.question ?? '',
    answer: a.answer ?? '',
    link: a.link ?? '',
    tags: tagsText(a.tags),
    visibility: v ?? 'internal',
    visibilityKnown: v !== null,
    product: a.needs_product ? '' : (a.product ?? ''),
  }
}

/** The refusal key, or null when the form may be sent. */
export function formProblem(form: ArticleForm, products: Product[]): string | null {
  if (!form.question.trim()) return 'kb.questionRequired'
  if (!form.answer.trim()) return 'kb.answerRequired'
  if (products.length > 0 && !form.product) return 'kb.productRequired'
  return null
}

export function articlePayload(form: ArticleForm): ArticlePayload {
  const payload: ArticlePayload = { question: form.question.trim(), answer: form.answer.trim(), link: form.link.trim(), tags: splitTags(form.tags) }
  if (form.visibilityKnown) payload.visibility = form.visibility
  if (form.product) payload.product = form.product
  return payload
}

/** The success toast's key: plain, or saying where the article now shows. */
export function savedToastKey(created: boolean, payload: ArticlePayload): string {
  const base = created ? 'kb.created' : 'kb.updated'
  if (payload.visibility === 'public') return `${base}Public`
  if (payload.visibility === 'internal') return `${base}Internal`
  return base
}

export function productLabel(value: string, products: Product[]): string {
  return products.find((p) => p.value === value)?.label ?? value
}

/** The empty state's title and text keys for the current filters. */
export function emptyState(
  visibility: string,
  product: string,
  products: Product[],
): { title: string; text: string; values?: Record<string, string> } {
  const title = visibility || product ? 'kb.noMatching' : 'kb.noEntries'
  if (product === NEEDS_PRODUCT) return { title, text: 'kb.everyHasProduct' }
  if (product) return { title, text: 'kb.noProductArticles', values: { product: productLabel(product, products) } }
  if (visibility === 'public') return { title, text: 'kb.noPublic' }
  if (visibility === 'internal') return { title, text: 'kb.noInternal' }
  return { title, text: 'kb.addHint' }
}

/** The product hint under the dialog's choice. */
export function productHintKey(editing: boolean, form: ArticleForm, products: Product[], suggested?: string): string {
  if (editing && !form.product && suggested) return 'kb.hintSuggested'
  if (editing && !form.product) return 'kb.hintNoProduct'
  if (products.find((p) => p.value === form.product)?.general) return 'kb.hintGeneral'
  return 'kb.hintProduct'
}

/** The failure text of a refused save: `errors`, else `message`, else the fixed fallback. */
export function saveErrorText(body: { errors?: unknown; message?: unknown } | null, fallback: string): string {
  if (typeof body?.errors === 'string' && body.errors.trim()) return body.errors
  if (typeof body?.message === 'string' && body.message.trim()) return body.message
  return fallback
}
