import { describe, expect, it } from 'vitest'
import { parseInline, parseMarkup, systemText, type Inline } from './markup'

// A compact reading of parsed inline parts: marks as tags, links as [text](href).
function show(parts: Inline[]): string {
  return parts
    .map((p) => {
      if (p.kind === 'text') return p.text
      if (p.kind === 'code') return `<code>${p.text}</code>`
      if (p.kind === 'link') return `[${p.text}](${p.href})`
      const tag = { bold: 'b', italic: 'i', bolditalic: 'bi', strike: 's' }[p.kind]
      return `<${tag}>${show(p.children)}</${tag}>`
    })
    .join('')
}

describe('inline markup', () => {
  it.each([
    ['***both***', '<bi>both</bi>'],
    ['**bold** and __bold__', '<b>bold</b> and <b>bold</b>'],
    ['*one star* _under_', '<i>one star</i> <i>under</i>'],
    ['~~gone~~', '<s>gone</s>'],
    ['`a *b* c`', '<code>a *b* c</code>'],
    ['snake_case_name stays', 'snake_case_name stays'],
    ['see https://example.com/a?b=1.', 'see [https://example.com/a?b=1](https://example.com/a?b=1).'],
    ['www.example.org/x', '[www.example.org/x](https://www.example.org/x)'],
    ['mail example.co.uk today', 'mail [example.co.uk](https://example.co.uk) today'],
    ['**bold www.a.io**', '<b>bold [www.a.io](https://www.a.io)</b>'],
    ['a@b.com is no link', 'a@b.com is no link'],
    // Hostile text stays text: only http(s) and www become addresses.
    ['<img src=x onerror=alert(1)>', '<img src=x onerror=alert(1)>'],
    ['javascript:alert(1)', 'javascript:alert(1)'],
    ['[x](javascript:alert(1))', '[x](javascript:alert(1))'],
  ])('%s', (text, expected) => {
    expect(show(parseInline(text))).toBe(expected)
  })

  it('links never carry a scheme other than http or https', () => {
    const hrefs = parseInline('javascript:alert(1) data:text/html,x vbscript:x http://ok.test').flatMap((p) => (p.kind === 'link' ? [p.href] : []))
    expect(hrefs).toEqual(['http://ok.test'])
  })
})

describe('blocks', () => {
  it('reads code blocks, quotes and paragraphs line by line', () => {
    const blocks = parseMarkup('> Sam: hi there\nplain\n```\n**not bold**\n```\nafter')
    expect(blocks.map((b) => b.kind)).toEqual(['quote', 'paragraph', 'code', 'paragraph'])
    expect(blocks[2]).toEqual({ kind: 'code', text: '**not bold**' })
  })
  it('an unclosed code block runs to the end', () => {
    expect(parseMarkup('```\na\nb')).toEqual([{ kind: 'code', text: 'a\nb' }])
  })
})

describe('system events', () => {
  it.each([
    ['Status changed from Open to Resolved', 'Sam', { kind: 'status', sender: 'Sam', from: 'Open', to: 'Resolved' }],
    ['Status changed from Open to Resolved', '', { kind: 'status', sender: '', from: 'Open', to: 'Resolved' }],
    ['Ticket reassigned from Ada to Bo', 'x', { kind: 'reassigned', from: 'Ada', to: 'Bo' }],
    ['Hello Kim,\nWe got it.\nSoon.\nBest regards,\nAda', '', { kind: 'greeting', name: 'Kim', body: 'We got it. Soon.', agent: 'Ada' }],
    ['Ticket assigned to Bo', '', { kind: 'plain', text: 'Ticket assigned to Bo' }],
  ])('%s', (content, sender, expected) => {
    expect(systemText(content, sender)).toEqual(expected)
  })
})
