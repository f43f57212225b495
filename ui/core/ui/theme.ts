import './library.css'
import { createTheme, type CSSVariablesResolver, type MantineColorScheme, type MantineColorSchemeManager } from '@mantine/core'
import { setThemeMode, subscribeThemeMode, themeMode, THEME_KEY } from '../frame/theme'

// Shades picked so that text and filled controls keep at least 4.5:1 against their background
// in both schemes.
export const theme = createTheme({
  primaryColor: 'indigo',
  primaryShade: { light: 7, dark: 8 },
  autoContrast: true,
  luminanceThreshold: 0.4,
  fontFamily: 'system-ui, "Noto Sans", "Noto Sans Arabic", "DejaVu Sans", sans-serif',
  defaultRadius: 'md',
  cursorType: 'pointer',
  components: {
    Anchor: { defaultProps: { underline: 'hover' } },
    Tooltip: { defaultProps: { openDelay: 300, withArrow: true } },
  },
})

export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: {},
  light: {
    '--mantine-color-dimmed': 'var(--mantine-color-gray-7)',
    '--mantine-color-placeholder': 'var(--mantine-color-gray-7)',
    '--mantine-color-anchor': 'var(--mantine-color-indigo-8)',
  },
  dark: {
    '--mantine-color-dimmed': 'var(--mantine-color-dark-1)',
    '--mantine-color-placeholder': 'var(--mantine-color-dark-1)',
    '--mantine-color-anchor': 'var(--mantine-color-indigo-3)',
  },
})

function toMantine(mode: ReturnType<typeof themeMode>): MantineColorScheme {
  return mode === 'system' ? 'auto' : mode
}

// The library reads and writes the same stored choice as the dark-mode switch; "auto" follows
// the desktop's colour scheme.
export function colorSchemeManager(): MantineColorSchemeManager {
  let stop: (() => void) | null = null
  return {
    get: () => toMantine(themeMode()),
    set: (value) => {
      if (toMantine(themeMode()) !== value) setThemeMode(value === 'auto' ? 'system' : value)
    },
    subscribe: (onUpdate) => {
      stop = subscribeThemeMode(() => onUpdate(toMantine(themeMode())))
    },
    unsubscribe: () => {
      stop?.()
      stop = null
    },
    clear: () => {
      try {
        localStorage.removeItem(THEME_KEY)
      } catch {
        // Nothing stored.
      }
    },
  }
}
