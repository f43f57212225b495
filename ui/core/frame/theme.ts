import { useSyncExternalStore } from 'react'

export type ThemeMode = 'light' | 'dark' | 'system'
export const THEME_KEY = 'theme'

const listeners = new Set<() => void>()

export function themeMode(): ThemeMode {
  try {
    const value = localStorage.getItem(THEME_KEY)
    return value === 'light' || value === 'dark' ? value : 'system'
  } catch {
    return 'system'
  }
}

function systemDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches
}

export function isDark(mode: ThemeMode = themeMode()): boolean {
  return mode === 'dark' || (mode === 'system' && systemDark())
}

export function applyTheme(): void {
  if (typeof document === 'undefined') return
  document.documentElement.dataset['theme'] = isDark() ? 'dark' : 'light'
}

export function setThemeMode(mode: ThemeMode): void {
  try {
    localStorage.setItem(THEME_KEY, mode)
  } catch {
    // This page still switches.
  }
  applyTheme()
  listeners.forEach((listener) => listener())
}

export function subscribeThemeMode(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function useDarkMode(): boolean {
  return useSyncExternalStore(
    subscribeThemeMode,
    () => isDark(),
    () => false,
  )
}
