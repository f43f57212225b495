import { describe, expect, it } from 'vitest'
import { composerText, markedSpan, mentionQuery, textFileName, utf8Length, withQuote } from './compose'

function dom(html: string): HTMLElement {
  const div = document.createElement('div')
  div.innerHTML = html
  return div
}

describe('composer content to message text', () => {
  it.each([
    ['plain', 'plain'],
    ['<strong>b</strong> <em>i</em> <s>x</s> <code>c</code>', '*b* _i_ ~~x~~ `c`'],
    ['hi <span data-mention="u1" contenteditable="false">@Ada Lovelace</span>&nbsp;there', 'hi @Ada Lovelace there'],
    ['one<div>two</div><div>three</div>', 'one\ntwo\nthree'],
    ['<div>a</div><div><br></div><div>b</div>', 'a\n\nb'],
    ['line<br>', 'line'],
    ['line<br><br>', 'line\n'],
    ['<strong></strong>x', 'x'],
  ])('%s', (html, text) => {
    expect(composerText(dom(html))).toBe(text)
  })
})

describe('reply quotes', () => {
  const long = 'x'.repeat(200)
  it.each([
    [{ sender_name: 'Sam', content: 'first\nsecond' }, 'ok', '> Sam: first\n\nok'],
    [{ sender_name: '', content: 'hi' }, '', '> Unknown: hi'],
    [{ sender_name: 'Sam', content: long }, 'a', `> Sam: ${'x'.repeat(120)}\n\na`],
  ])('%j + %s', (target, text, expected) => {
    expect(withQuote(target, text)).toBe(expected)
  })
})

describe('mention trigger', () => {
  it.each([
    ['@', ''],
    ['hi @ad', 'ad'],
    ['line\n@bo', 'bo'],
    ['mail@ex', null],
    ['@ada lovelace', null],
    ['no at', null],
  ])('%j', (before, query) => {
    expect(mentionQuery(before)).toBe(query)
  })
})

describe('marks typed before a space', () => {
  it.each([
    ['say ***both***', { start: 4, mark: 'bolditalic', inner: 'both' }],
    ['**bold**', { start: 0, mark: 'bold', inner: 'bold' }],
    ['*bold*', { start: 0, mark: 'bold', inner: 'bold' }],
    ['_it_', { start: 0, mark: 'italic', inner: 'it' }],
    ['~~x y~~', { start: 0, mark: 'strike', inner: 'x y' }],
    ['`c`', { start: 0, mark: 'code', inner: 'c' }],
    ['* spaced*', null],
    ['plain', null],
  ])('%s', (text, span) => {
    expect(markedSpan(text)).toEqual(span)
  })
})

describe('lengths and names', () => {
  it('counts UTF-8 bytes', () => {
    expect(utf8Length('é'.repeat(8192))).toBe(16384)
    expect(utf8Length('é'.repeat(8192) + 'a')).toBe(16385)
  })
  it('names a long text file by the UTC time', () => {
    expect(textFileName(new Date(Date.UTC(2026, 0, 2, 3, 4, 5)))).toBe('ticket-message-2026-01-02-03-04-05.txt')
  })
})
