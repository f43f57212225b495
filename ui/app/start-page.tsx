import { HostVersion } from '../core'

export const PRODUCT_NAME = 'Quelt Desk'

export function StartPage() {
  return (
    <main className="start-page">
      <h1>{PRODUCT_NAME}</h1>
      <HostVersion />
    </main>
  )
}
