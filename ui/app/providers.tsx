import '@mantine/core/styles.css'
import '@mantine/notifications/styles.css'
import { DirectionProvider, MantineProvider, useDirection } from '@mantine/core'
import { Notifications } from '@mantine/notifications'
import { QueryClientProvider } from '@tanstack/react-query'
import { useEffect, type ReactNode } from 'react'
import { I18nextProvider } from 'react-i18next'
import { colorSchemeManager, cssVariablesResolver, i18n, isRightToLeft, queryClient, theme } from '../core'

const schemeManager = colorSchemeManager()

// The library's own direction (menus, popovers, drawers) follows the language.
function FollowLanguageDirection() {
  const { setDirection } = useDirection()
  useEffect(() => {
    const follow = (language: string) => setDirection(isRightToLeft(language) ? 'rtl' : 'ltr')
    follow(i18n.language)
    i18n.on('languageChanged', follow)
    return () => i18n.off('languageChanged', follow)
  }, [setDirection])
  return null
}

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <I18nextProvider i18n={i18n}>
      <DirectionProvider initialDirection={isRightToLeft(i18n.language) ? 'rtl' : 'ltr'} detectDirection={false}>
        <FollowLanguageDirection />
        <MantineProvider theme={theme} defaultColorScheme="auto" colorSchemeManager={schemeManager} cssVariablesResolver={cssVariablesResolver}>
          <QueryClientProvider client={queryClient}>
            <Notifications position="top-right" top={64} limit={4} />
            {children}
          </QueryClientProvider>
        </MantineProvider>
      </DirectionProvider>
    </I18nextProvider>
  )
}
