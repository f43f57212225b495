import { useEffect } from 'react'
import { useLocation } from 'react-router'
import { documentTitle } from './page-names'

export function useDocumentTitle(): void {
  const { pathname } = useLocation()
  useEffect(() => {
    document.title = documentTitle(pathname)
  }, [pathname])
}
