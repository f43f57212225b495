import { isRouteErrorResponse, Link, useRouteError } from 'react-router'

export const NOT_FOUND_TITLE = 'Page not found'
export const FAILED_TITLE = 'Something went wrong'
export const BACK_HOME = 'Back to start'

export function ErrorPage() {
  const error = useRouteError()
  const notFound = isRouteErrorResponse(error) && error.status === 404
  const detail = notFound ? null : error instanceof Error ? error.message : isRouteErrorResponse(error) ? error.statusText : null
  return (
    <main className="error-page" role="alert">
      <h1>{notFound ? NOT_FOUND_TITLE : FAILED_TITLE}</h1>
      {detail ? <p>{detail}</p> : null}
      <Link to="/">{BACK_HOME}</Link>
    </main>
  )
}
