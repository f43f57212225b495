// Caret work inside the composer's editable element.
import type { Mark } from './model/compose'

const TAGS: Record<Mark, string[]> = {
  bolditalic: ['strong', 'em'],
  bold: ['strong'],
  italic: ['em'],
  strike: ['s'],
  code: ['code'],
}

/** The caret's text node and offset, when the caret sits in text inside `root`. */
export function caretText(root: HTMLElement): { node: Text; offset: number } | null {
  const sel = window.getSelection()
  if (!sel || sel.rangeCount === 0 || !sel.isCollapsed) return null
  const { startContainer, startOffset } = sel.getRangeAt(0)
  if (startContainer.nodeType !== 3 || !root.contains(startContainer)) return null
  return { node: startContainer as Text, offset: startOffset }
}

/** The composer's text from its start to the caret. */
export function textBeforeCaret(root: HTMLElement): string {
  const sel = window.getSelection()
  if (!sel || sel.rangeCount === 0) return ''
  const range = document.createRange()
  range.selectNodeContents(root)
  const caret = sel.getRangeAt(0)
  if (!root.contains(caret.startContainer)) return ''
  range.setEnd(caret.startContainer, caret.startOffset)
  return range.toString()
}

function placeCaretAfter(node: Node): void {
  const sel = window.getSelection()
  const range = document.createRange()
  range.setStartAfter(node)
  range.collapse(true)
  sel?.removeAllRanges()
  sel?.addRange(range)
}

/** Replaces text[from, caret) of the caret's node with `element` followed by a space. */
function replaceBeforeCaret(at: { node: Text; offset: number }, from: number, element: Node): void {
  const { node, offset } = at
  const after = node.splitText(offset)
  node.textContent = (node.textContent ?? '').slice(0, from)
  const space = document.createTextNode('\u00a0')
  after.parentNode?.insertBefore(element, after)
  after.parentNode?.insertBefore(space, after)
  placeCaretAfter(space)
}

export function applyMark(at: { node: Text; offset: number }, start: number, mark: Mark, inner: string): void {
  const tags = TAGS[mark]
  const [first = 'span', ...rest] = tags
  const outer = document.createElement(first)
  let innermost: HTMLElement = outer
  for (const tag of rest) {
    const child = document.createElement(tag)
    innermost.appendChild(child)
    innermost = child
  }
  innermost.textContent = inner
  replaceBeforeCaret(at, start, outer)
}

export function insertMention(at: { node: Text; offset: number }, queryLength: number, name: string, userId: string): void {
  const chip = document.createElement('span')
  chip.contentEditable = 'false'
  chip.dataset.mention = userId
  chip.className = 'chat-mention'
  chip.textContent = `@${name}`
  replaceBeforeCaret(at, at.offset - queryLength - 1, chip)
}

export function insertTextAtCaret(root: HTMLElement, text: string): void {
  root.focus()
  const sel = window.getSelection()
  if (!sel || sel.rangeCount === 0 || !root.contains(sel.getRangeAt(0).startContainer)) {
    root.appendChild(document.createTextNode(text))
    return
  }
  const range = sel.getRangeAt(0)
  range.deleteContents()
  const node = document.createTextNode(text)
  range.insertNode(node)
  placeCaretAfter(node)
}

/** Plain text into the editor, one line per line. */
export function setEditorText(root: HTMLElement, text: string): void {
  root.replaceChildren()
  text.split('\n').forEach((line, i) => {
    if (i > 0) root.appendChild(document.createElement('br'))
    if (line) root.appendChild(document.createTextNode(line))
  })
}
