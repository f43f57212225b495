import './base.css'
import { isRouteErrorResponse, useNavigate, useRouteError } from 'react-router'

export const ERROR_TEXTS = {
  notFound: 'Page not found',
  failed: 'Something went wrong',
  notFoundDetail: "The page you're looking for doesn't exist or was moved.",
  failedDetail: 'Something went wrong.',
  back: 'Go back',
  home: 'Home',
} as const

function describe(error: unknown): { status: number; message: string | null } {
  if (isRouteErrorResponse(error)) {
    // The router's own answers (no route matches) carry a developer's text, not the user's.
    const data: unknown = 'internal' in error && error.internal ? null : error.data
    const message = typeof data === 'string' && data ? data : null
    return { status: error.status, message }
  }
  return { status: 500, message: error instanceof Error && error.message ? error.message : null }
}

export function ErrorPage() {
  const navigate = useNavigate()
  const { status, message } = describe(useRouteError())
  const notFound = status === 404
  return (
    <main className="error-page">
      <p className="error-status" aria-hidden="true">
        {status}
      </p>
      <h1>{notFound ? ERROR_TEXTS.notFound : ERROR_TEXTS.failed}</h1>
      <p role="alert">{message ?? (notFound ? ERROR_TEXTS.notFoundDetail : ERROR_TEXTS.failedDetail)}</p>
      <div className="error-actions">
        <button type="button" className="button secondary" onClick={() => void navigate(-1)}>
          {ERROR_TEXTS.back}
        </button>
        <button type="button" className="button" onClick={() => void navigate('/')}>
          {ERROR_TEXTS.home}
        </button>
      </div>
    </main>
  )
}
