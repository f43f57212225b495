import { act, fireEvent, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { UpdateCheckOutcome } from '../model/update'
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS, UpdateBanner } from './update-banner'
import { installHostBridge, removeHostBridge } from '../../host'
import { renderWithProviders } from '../../ui/testing'

type Install = Extract<UpdateCheckOutcome, { status: 'update' }>['install']

function offering(version: string, install: Install = async () => undefined): UpdateCheckOutcome {
  return { status: 'update', update: { version, currentVersion: '0.1.20', rid: 1 }, install }
}

async function elapse(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
}

const banner = () => screen.queryByTestId('update-banner')

beforeEach(() => {
  vi.useFakeTimers()
  installHostBridge({ invoke: async () => null, listen: async () => () => undefined })
})

afterEach(() => {
  vi.useRealTimers()
  sessionStorage.clear()
  removeHostBridge()
})

describe('update banner', () => {
  it('checks 8 s after start and every 6 hours, showing the latest offer', async () => {
    const check = vi
      .fn<() => Promise<UpdateCheckOutcome>>()
      .mockResolvedValueOnce(offering('0.2.0'))
      .mockResolvedValueOnce({ status: 'error', message: 'offline' })
      .mockResolvedValueOnce(offering('0.3.0'))
    renderWithProviders(<UpdateBanner check={check} />)
    await elapse(FIRST_CHECK_DELAY_MS - 1)
    expect(check).not.toHaveBeenCalled()
    await elapse(1)
    expect(banner()?.textContent).toContain('Quelt Desk 0.2.0 is available (you have 0.1.20)')
    await elapse(CHECK_INTERVAL_MS)
    expect(banner()?.textContent).toContain('0.2.0') // a failed check keeps the offer
    await elapse(CHECK_INTERVAL_MS)
    expect(check).toHaveBeenCalledTimes(3)
    expect(banner()?.textContent).toContain('Quelt Desk 0.3.0 is available')
  })

  it.each([
    { name: 'current', outcome: { status: 'current' } as UpdateCheckOutcome },
    { name: 'error', outcome: { status: 'error', message: 'x' } as UpdateCheckOutcome },
  ])('stays hidden when the check answers $name', async ({ outcome }) => {
    renderWithProviders(<UpdateBanner check={async () => outcome} />)
    await elapse(FIRST_CHECK_DELAY_MS)
    expect(banner()).toBeNull()
  })

  it('never checks outside the desktop host', async () => {
    removeHostBridge()
    const check = vi.fn(async () => offering('0.2.0'))
    renderWithProviders(<UpdateBanner check={check} />)
    await elapse(FIRST_CHECK_DELAY_MS + CHECK_INTERVAL_MS)
    expect(check).not.toHaveBeenCalled()
  })

  it('"Later" remembers the version for this run only; a newer one shows again', async () => {
    const check = vi
      .fn<() => Promise<UpdateCheckOutcome>>()
      .mockResolvedValueOnce(offering('0.2.0'))
      .mockResolvedValueOnce(offering('0.2.0'))
      .mockResolvedValueOnce(offering('0.2.1'))
    renderWithProviders(<UpdateBanner check={check} />)
    await elapse(FIRST_CHECK_DELAY_MS)
    fireEvent.click(screen.getByText('Later'))
    expect(banner()).toBeNull()
    expect(sessionStorage.getItem('desk:update-dismissed')).toBe('0.2.0')
    await elapse(CHECK_INTERVAL_MS)
    expect(banner()).toBeNull()
    await elapse(CHECK_INTERVAL_MS)
    expect(banner()?.textContent).toContain('0.2.1')
  })

  it('shows no banner for a version dismissed earlier in this run', async () => {
    sessionStorage.setItem('desk:update-dismissed', '0.2.0')
    renderWithProviders(<UpdateBanner check={async () => offering('0.2.0')} />)
    await elapse(FIRST_CHECK_DELAY_MS)
    expect(banner()).toBeNull()
  })

  it('"Update now" hides the buttons and labels the progress', async () => {
    let report: (p: number | null) => void = () => undefined
    const install = vi.fn<Install>((onProgress) => {
      report = onProgress
      return new Promise<void>(() => undefined)
    })
    renderWithProviders(<UpdateBanner check={async () => offering('0.2.0', install)} />)
    await elapse(FIRST_CHECK_DELAY_MS)
    fireEvent.click(screen.getByText('Update now'))
    expect(screen.queryByText('Update now')).toBeNull()
    expect(screen.queryByText('Later')).toBeNull()
    const steps: [number | null, string, string][] = [
      [null, 'Downloading…', '100%'],
      [0.426, '43%', '42.6%'],
      [1, 'Installing, the app will restart…', '100%'],
    ]
    for (const [progress, label, width] of steps) {
      act(() => report(progress))
      expect(screen.getByTestId('update-progress').textContent).toBe(label)
      const fill = screen.getByTestId('update-progress').querySelector<HTMLElement>('.update-progress-fill')
      expect(fill?.style.width).toBe(width)
    }
  })

  it.each([
    {
      name: 'its message',
      failure: new Error('update package refused: the package does not match its signature'),
      text: 'update package refused: the package does not match its signature',
    },
    { name: 'the fallback text', failure: new Error(''), text: 'The update could not be installed.' },
  ])('shows a failed install with $name and brings the buttons back', async ({ failure, text }) => {
    renderWithProviders(
      <UpdateBanner
        check={async () =>
          offering('0.2.0', async () => {
            throw failure
          })
        }
      />,
    )
    await elapse(FIRST_CHECK_DELAY_MS)
    await act(async () => {
      fireEvent.click(screen.getByText('Update now'))
    })
    expect(screen.getByRole('alert').textContent).toBe(text)
    expect(screen.getByText('Update now')).toBeTruthy()
    expect(screen.queryByTestId('update-progress')).toBeNull()
  })
})
