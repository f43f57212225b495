import { describe, expect, it } from 'vitest'
import {
  articlePayload,
  EMPTY_FORM,
  emptyState,
  formFromArticle,
  formProblem,
  NEEDS_PRODUCT,
  savedToastKey,
  saveErrorText,
  splitTags,
} from './knowledge'
import type { Article, Product } from './integration'

const products: Product[] = [
  { value: 'desk', label: 'Quelt Desk', general: false },
  { value: 'all', label: 'Everything', general: true },
]
const article = (over: Partial<Article>): Article => ({
  id: 'a',
  question: 'Q',
  answer: 'A',
  link: '',
  tags: [],
  visibility: 'public',
  product: 'desk',
  needs_product: false,
  ...over,
})

describe('article payload', () => {
  it('splits tags at commas, trimmed, empty pieces dropped', () => {
    expect(splitTags(' billing ,, login ,  ,account')).toEqual(['billing', 'login', 'account'])
  })

  it.each([
    ['unrecognised visibility untouched: not sent', formFromArticle(article({ visibility: 'Everyone' })), undefined],
    ['recognised visibility after trimming: sent lower-cased', formFromArticle(article({ visibility: ' PUBLIC ' })), 'public'],
    [
      'changed by the user: sent',
      { ...formFromArticle(article({ visibility: 'x' })), visibility: 'internal' as const, visibilityKnown: true },
      'internal',
    ],
    ['new article: internal', EMPTY_FORM, 'internal'],
  ])('%s', (_, form, visibility) => {
    expect(articlePayload(form).visibility).toBe(visibility)
  })

  it('sends the product only when chosen; needs-product articles load with none', () => {
    expect(articlePayload(formFromArticle(article({ product: 'stale', needs_product: true }))).product).toBeUndefined()
    expect(articlePayload({ ...EMPTY_FORM, question: 'q', answer: 'a', product: 'desk' }).product).toBe('desk')
  })

  it.each([
    [{ ...EMPTY_FORM, answer: 'a' }, products, 'kb.questionRequired'],
    [{ ...EMPTY_FORM, question: 'q' }, products, 'kb.answerRequired'],
    [{ ...EMPTY_FORM, question: 'q', answer: 'a' }, products, 'kb.productRequired'],
    [{ ...EMPTY_FORM, question: 'q', answer: 'a' }, [], null],
  ])('refusal %#', (form, list, key) => {
    expect(formProblem(form, list)).toBe(key)
  })

  it.each([
    [true, { question: '', answer: '', link: '', tags: [], visibility: 'public' as const }, 'kb.createdPublic'],
    [false, { question: '', answer: '', link: '', tags: [], visibility: 'internal' as const }, 'kb.updatedInternal'],
    [false, { question: '', answer: '', link: '', tags: [] }, 'kb.updated'],
  ])('toast %#', (created, payload, key) => {
    expect(savedToastKey(created, payload)).toBe(key)
  })

  it.each([
    [{ errors: ' ', message: 'Bad link' }, 'Bad link'],
    [{ errors: 'Question is required', message: 'x' }, 'Question is required'],
    [null, 'Failed to save'],
  ])('save error %#', (body, text) => {
    expect(saveErrorText(body, 'Failed to save')).toBe(text)
  })
})

describe('empty states', () => {
  it.each([
    ['', '', { title: 'kb.noEntries', text: 'kb.addHint' }],
    ['', NEEDS_PRODUCT, { title: 'kb.noMatching', text: 'kb.everyHasProduct' }],
    ['public', 'desk', { title: 'kb.noMatching', text: 'kb.noProductArticles', values: { product: 'Quelt Desk' } }],
    ['public', '', { title: 'kb.noMatching', text: 'kb.noPublic' }],
    ['internal', '', { title: 'kb.noMatching', text: 'kb.noInternal' }],
  ])('visibility %j, product %j', (visibility, product, expected) => {
    expect(emptyState(visibility, product, products)).toEqual(expected)
  })
})
