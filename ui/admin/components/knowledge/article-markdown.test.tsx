import { render } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { ArticleMarkdown } from './article-markdown'

describe('article markdown', () => {
  it.each([
    ['<script>alert(1)</script> **bold**', (el: HTMLElement) => expect(el.querySelector('script')).toBeNull()],
    ['<img src=x onerror=alert(1)>', (el: HTMLElement) => expect(el.querySelector('img')).toBeNull()],
    ['[click](javascript:alert(1))', (el: HTMLElement) => expect(el.querySelector('a')?.getAttribute('href') ?? '').not.toMatch(/javascript/)],
    [
      '[docs](https://help.example.com/a)',
      (el: HTMLElement) => expect(el.querySelector('a')?.getAttribute('href')).toBe('https://help.example.com/a'),
    ],
    ['**bold** and *soft*', (el: HTMLElement) => expect(el.querySelector('strong')?.textContent).toBe('bold')],
  ])('%s', (text, check) => {
    const { container } = render(<ArticleMarkdown text={text} />)
    check(container)
    expect(container.innerHTML).not.toMatch(/onerror|<script/i)
  })
})
