import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterEach, describe, expect, it } from 'vitest'
import { applicationVersion, FALLBACK_VERSION } from './app-version'
import { invoke } from './invoke'
import { platformKind, platformKindFor } from './platform'

const UA = {
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148',
  ipad: 'Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)',
}

describe('platform kind', () => {
  it.each([
    { hosted: true, ua: UA.linux, kind: 'Desktop' },
    { hosted: true, ua: UA.mac, kind: 'Desktop' },
    { hosted: true, ua: UA.mac, touch: 5, kind: 'iOS' },
    { hosted: true, ua: UA.android, kind: 'Android' },
    { hosted: true, ua: UA.iphone, kind: 'iOS' },
    { hosted: true, ua: UA.ipad, kind: 'iOS' },
    { hosted: false, ua: UA.linux, kind: 'Web' },
    { hosted: false, ua: UA.android, kind: 'Web' },
  ])('hosted $hosted, $kind', ({ hosted, ua, touch, kind }: { hosted: boolean; ua: string; touch?: number; kind: string }) => {
    expect(platformKindFor(hosted, ua, touch)).toBe(kind)
  })
})

describe('host bridge', () => {
  afterEach(() => {
    delete window.__QUELT__
  })

  it('is "Web" without the host global and "Desktop" with it', () => {
    expect(platformKind()).toBe('Web')
    window.__QUELT__ = { invoke: async () => null, listen: async () => () => undefined }
    expect(platformKind()).toBe('Desktop')
  })

  it('rejects with the host error text, wrapping non-Error rejections', async () => {
    window.__QUELT__ = {
      invoke: (cmd) => (cmd === 'plugin:a|b' ? Promise.reject(new Error('plugin:a|b not allowed')) : Promise.reject('bare text')),
      listen: async () => () => undefined,
    }
    await expect(invoke('plugin:a|b')).rejects.toThrow('plugin:a|b not allowed')
    await expect(invoke('plugin:c|d')).rejects.toThrow('bare text')
  })

  it('fails clearly in a plain browser', async () => {
    await expect(invoke('plugin:app|version')).rejects.toThrow('plugin:app|version needs the desktop host')
  })
})

describe('application version', () => {
  afterEach(() => {
    delete window.__QUELT__
  })

  it.each([
    { name: 'the host answer', answer: () => Promise.resolve('0.1.20'), version: '0.1.20' },
    { name: 'the fallback on a refused call', answer: () => Promise.reject(new Error('plugin:app|version not allowed')), version: FALLBACK_VERSION },
    { name: 'the fallback on a non-text answer', answer: () => Promise.resolve(null), version: FALLBACK_VERSION },
  ])('reports $name', async ({ answer, version }) => {
    window.__QUELT__ = { invoke: answer, listen: async () => () => undefined }
    expect(await applicationVersion()).toEqual({ version })
  })

  it('falls back to the project version the program is built as, not a text of its own', () => {
    const cmake = readFileSync(join(__dirname, '../../../CMakeLists.txt'), 'utf8')
    expect(cmake).toContain(`project(quelt_desk VERSION ${FALLBACK_VERSION} `)
  })

  it('reports the fallback in a plain browser', async () => {
    expect(await applicationVersion()).toEqual({ version: FALLBACK_VERSION })
  })
})
