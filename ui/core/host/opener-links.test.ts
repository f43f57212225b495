import { afterEach, describe, expect, it, vi } from 'vitest'
import { interceptExternalLinks, openExternalUrl, opensExternally, type LinkClick } from './opener-links'

const plain: LinkClick = { button: 0, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false, defaultPrevented: false }

describe('which link clicks leave the web view', () => {
  it.each([
    { name: 'target _blank https', click: plain, target: '_blank', href: 'https://quelt.example/help', external: true },
    { name: 'target _blank mailto', click: plain, target: '_blank', href: 'mailto:help@quelt.example', external: true },
    { name: 'Ctrl-click tel', click: { ...plain, ctrlKey: true }, target: '', href: 'tel:+4412345', external: true },
    { name: 'Shift-click http', click: { ...plain, shiftKey: true }, target: '', href: 'http://quelt.example/', external: true },
    { name: 'plain link', click: plain, target: '', href: 'https://quelt.example/', external: false },
    { name: 'app link in a new window', click: plain, target: '_blank', href: 'quelt://app/demo/tickets', external: false },
    { name: 'file link in a new window', click: plain, target: '_blank', href: 'file:///etc/passwd', external: false },
    { name: 'javascript link in a new window', click: plain, target: '_blank', href: 'javascript:alert(1)', external: false },
    { name: 'Meta-click', click: { ...plain, metaKey: true }, target: '_blank', href: 'https://quelt.example/', external: false },
    { name: 'Alt-click', click: { ...plain, altKey: true }, target: '_blank', href: 'https://quelt.example/', external: false },
    { name: 'middle button', click: { ...plain, button: 1 }, target: '_blank', href: 'https://quelt.example/', external: false },
    { name: 'already handled', click: { ...plain, defaultPrevented: true }, target: '_blank', href: 'https://quelt.example/', external: false },
  ])('$name → $external', ({ click, target, href, external }) => {
    expect(opensExternally(click, target, href)).toBe(external)
  })
})

describe('opening external URLs', () => {
  afterEach(() => {
    delete window.__QUELT__
    document.body.innerHTML = ''
  })

  it('falls back to a browser window without opener or referrer', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null)
    await openExternalUrl('https://quelt.example/legal')
    expect(open).toHaveBeenCalledWith('https://quelt.example/legal', '_blank', 'noopener,noreferrer')
  })

  it('hands intercepted clicks to the opener and lets plain links navigate', async () => {
    const invoke = vi.fn(async () => null)
    window.__QUELT__ = { invoke, listen: async () => () => undefined }
    document.body.innerHTML =
      '<a id="ext" href="https://quelt.example/help" target="_blank"><span>help</span></a><a id="in" href="#inside">inside</a>'
    const stop = interceptExternalLinks()
    const clickOn = (id: string) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 })
      document.querySelector(id)?.dispatchEvent(event)
      return event
    }
    expect(clickOn('#ext span').defaultPrevented).toBe(true)
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: 'https://quelt.example/help' })
    expect(clickOn('#in').defaultPrevented).toBe(false)
    stop()
    expect(clickOn('#ext').defaultPrevented).toBe(false)
    expect(invoke).toHaveBeenCalledTimes(1)
  })
})
