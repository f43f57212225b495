import './library.css'
import { createTheme, Pagination, type CSSVariablesResolver, type MantineColorScheme, type MantineColorSchemeManager } from '@mantine/core'
import { setThemeMode, subscribeThemeMode, themeMode, THEME_KEY } from '../frame/theme'
import { i18n } from '../i18n/i18n'

// Shades picked so that text and filled controls keep at least 4.5:1 against their background
// in both schemes.
export const theme = createTheme({
  primaryColor: 'indigo',
  primaryShade: { light: 7, dark: 8 },
  autoContrast: true,
  // Below 0.18 only white text reaches 4.5:1 on a filled colour, above it only black.
  luminanceThreshold: 0.18,
  fontFamily: 'system-ui, "Noto Sans", "Noto Sans Arabic", "DejaVu Sans", sans-serif',
  defaultRadius: 'md',
  cursorType: 'pointer',
  components: {
    Anchor: { defaultProps: { underline: 'hover' } },
    Tooltip: { defaultProps: { openDelay: 300, withArrow: true } },
    // The arrows of every pager are named for screen readers, in the chosen language.
    Pagination: Pagination.extend({
      defaultProps: { getControlProps: (control) => ({ 'aria-label': i18n.t(`pager.${control}`, { ns: 'core' }) }) },
    }),
  },
})

const PALETTE = ['gray', 'red', 'pink', 'grape', 'violet', 'indigo', 'blue', 'cyan', 'teal', 'green', 'lime', 'yellow', 'orange'] as const

// Tinted ("light") chips, alerts and buttons and coloured text: the library's shades for them fall
// under 4.5:1 for the warm colours, so they are darkened on light and lightened on dark.
function tintedText(scheme: 'light' | 'dark'): Record<string, string> {
  const entries = PALETTE.flatMap((color) => {
    const value = scheme === 'light' ? `color-mix(in srgb, var(--mantine-color-${color}-9) 70%, black)` : `var(--mantine-color-${color}-2)`
    return [
      [`--mantine-color-${color}-light-color`, value],
      [`--mantine-color-${color}-text`, value],
    ]
  })
  return Object.fromEntries(entries)
}

export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: {},
  light: {
    '--mantine-color-dimmed': 'var(--mantine-color-gray-7)',
    '--mantine-color-placeholder': 'var(--mantine-color-gray-7)',
    '--mantine-color-anchor': 'var(--mantine-color-indigo-8)',
    ...tintedText('light'),
  },
  dark: {
    '--mantine-color-dimmed': 'var(--mantine-color-dark-1)',
    '--mantine-color-placeholder': 'var(--mantine-color-dark-1)',
    '--mantine-color-anchor': 'var(--mantine-color-indigo-3)',
    ...tintedText('dark'),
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
