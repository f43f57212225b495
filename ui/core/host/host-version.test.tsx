import { afterEach, describe, expect, it } from 'vitest'
import { render, screen } from '@testing-library/react'
import { HostVersion } from './host-version'

afterEach(() => {
  delete window.__QUELT__
})

describe('host version line', () => {
  it('says it runs in the browser without the host', () => {
    render(<HostVersion />)
    expect(screen.getByTestId('host-version').textContent).toBe('Running in the browser')
  })

  it.each([
    { name: 'version', invoke: () => Promise.resolve('0.1.20'), text: 'Version 0.1.20' },
    { name: 'bridge error', invoke: () => Promise.reject(new Error('plugin:app|version not allowed')), text: 'plugin:app|version not allowed' },
  ])('shows the host $name', async ({ invoke, text }) => {
    const asked: string[] = []
    window.__QUELT__ = {
      invoke: (cmd: string) => {
        asked.push(cmd)
        return invoke()
      },
      listen: async () => () => undefined,
    }
    render(<HostVersion />)
    expect(await screen.findByText(text)).toBeTruthy()
    expect(new Set(asked)).toEqual(new Set(['plugin:app|version']))
  })
})
