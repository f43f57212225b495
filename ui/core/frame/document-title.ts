import { useEffect } from 'react'
import { useLocation } from 'react-router'
import { useLanguage } from '../i18n/language'
import { documentTitle } from './page-names'

export function useDocumentTitle(): void {
  const { pathname } = useLocation()
  const language = useLanguage()
  useEffect(() => {
    document.title = documentTitle(pathname)
  }, [pathname, language])
}
