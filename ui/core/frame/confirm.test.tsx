import { act, fireEvent, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { confirm, ConfirmHost } from './confirm'
import { renderWithProviders } from '../ui/testing'

describe('shared confirmation dialog', () => {
  it.each([
    { name: 'confirm button', answer: () => fireEvent.click(screen.getByRole('button', { name: 'Confirm' })), result: true },
    { name: 'cancel button', answer: () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })), result: false },
    { name: 'Escape', answer: () => fireEvent.keyDown(screen.getByRole('alertdialog'), { key: 'Escape' }), result: false },
    { name: 'leaving the frame', answer: (unmount: () => void) => unmount(), result: false },
  ])('answers $result on the $name', async ({ answer, result }) => {
    const { unmount } = renderWithProviders(<ConfirmHost />)
    let pending: Promise<boolean> = Promise.resolve(false)
    act(() => {
      pending = confirm('Delete this contact?')
    })
    const dialog = screen.getByRole('alertdialog', { name: 'Are you sure?' })
    expect(dialog.textContent).toContain('Delete this contact?')
    act(() => answer(unmount))
    expect(await pending).toBe(result)
    expect(screen.queryByRole('alertdialog')).toBeNull()
  })

  it('shows the caller texts and lets a newer request dismiss an older one', async () => {
    renderWithProviders(<ConfirmHost />)
    let first: Promise<boolean> = Promise.resolve(true)
    let second: Promise<boolean> = Promise.resolve(false)
    act(() => {
      first = confirm('Old question')
      second = confirm('Remove role?', { title: 'Remove', confirmText: 'Remove', cancelText: 'Keep', destructive: true })
    })
    expect(await first).toBe(false)
    const remove = screen.getByRole('button', { name: 'Remove' })
    expect(remove.className).toContain('destructive')
    expect(screen.getByRole('button', { name: 'Keep' })).toBeTruthy()
    fireEvent.click(remove)
    expect(await second).toBe(true)
  })
})

describe('keyboard inside the dialog', () => {
  it('keeps Tab and Shift+Tab on its own buttons', () => {
    renderWithProviders(
      <>
        <button type="button">behind</button>
        <ConfirmHost />
      </>,
    )
    act(() => {
      void confirm('Sure?')
    })
    const dialog = screen.getByRole('alertdialog')
    const [cancel, ok] = [screen.getByRole('button', { name: 'Cancel' }), screen.getByRole('button', { name: 'Confirm' })]
    expect(document.activeElement).toBe(cancel)
    ok.focus()
    fireEvent.keyDown(dialog, { key: 'Tab' })
    expect(document.activeElement).toBe(cancel)
    fireEvent.keyDown(dialog, { key: 'Tab', shiftKey: true })
    expect(document.activeElement).toBe(ok)
  })
})
