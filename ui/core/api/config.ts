export interface RuntimeConfig {
  authUrl?: string
  appId?: string
}

declare global {
  interface Window {
    __QUELT_CONFIG__?: RuntimeConfig
  }
}

const DEFAULT_AUTH_URL = 'http://127.0.0.1:8470'
const DEFAULT_APP_ID = '7d3f6a2e-4b1c-4e8a-9f5d-2c6b8e1a0f47'

function injected(): RuntimeConfig {
  return (typeof window === 'undefined' ? undefined : window.__QUELT_CONFIG__) ?? {}
}

function nonEmpty(...values: (string | undefined)[]): string | undefined {
  return values.find((v) => typeof v === 'string' && v.trim() !== '')
}

export function authUrl(): string {
  const url = nonEmpty(injected().authUrl, import.meta.env.VITE_AUTH_URL as string | undefined) ?? DEFAULT_AUTH_URL
  return url.replace(/\/+$/, '')
}

export function appId(): string {
  return nonEmpty(injected().appId, import.meta.env.VITE_APP_ID as string | undefined) ?? DEFAULT_APP_ID
}
