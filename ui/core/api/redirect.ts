import { navigate } from './navigation'
import { currentPath } from './route'
import { clearTokens } from './tokens'

let underWay = false

function onSignInPages(path: string): boolean {
  return path.startsWith('/login') || path.startsWith('/otp') || path.startsWith('/signup')
}

export function redirectToSignIn(): void {
  if (underWay || onSignInPages(currentPath())) return
  underWay = true
  clearTokens()
  void navigate('/login')
    .catch(() => undefined)
    .finally(() => {
      underWay = false
    })
}
