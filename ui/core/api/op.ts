// One request builder under every REST operation: each operation is a declaration
// (method, path template, query keys, body kind, direct kind) turned into a function
// that takes the workspace nickname first and returns the service's raw response.
import { requireWorkspaceRecord, ORGANIZATION_NOT_FOUND } from './workspace-records'
import { authorizedRequest } from './authorized-request'
import { acceptJsonRequest, accessTokenRequest, uploadRequest } from './direct-requests'

/**
 * Requests that bypass the authorized request, each with its own token handling:
 * 'access-only' (access token, no JSON headers, no renewal), 'accept-json' (access token,
 * Accept only, renew once on 401), 'upload' (socket token, the upload's own recovery).
 */
export type DirectKind = 'access-only' | 'accept-json' | 'upload'
export type Method = 'GET' | 'POST' | 'PUT' | 'DELETE'
export type QueryValue = string | number | boolean

/** A query key with its rules; a bare string is a required key sent as given. */
export interface QueryKey<K extends string = string> {
  readonly key: K
  /** Sent when the caller gives no value. */
  readonly default?: QueryValue
  /** Left out when the value is the empty text ('empty') or blank ('blank'). */
  readonly optional?: 'empty' | 'blank'
  /** The value is trimmed and left out when nothing remains. */
  readonly trim?: boolean
  /** Sent as "true" only when the caller passes true. */
  readonly flag?: boolean
  /** An array value becomes one `key=value` pair per element. */
  readonly repeated?: boolean
  /** Always sent with this value (or these values); not an argument. */
  readonly fixed?: QueryValue | readonly QueryValue[]
  /** Left out when any of these keys has a value (a window beats a range). */
  readonly unless?: readonly string[]
}
export type QueryDecl = string | QueryKey

export type BodyKind = 'json' | 'form' | 'file'
/** How the caller's body becomes the request body; `T` is what the caller passes. */
export interface BodyDecl<T> {
  readonly kind: BodyKind
  readonly defaults?: Partial<T>
  readonly field?: string
  readonly fileName?: string
  readonly __body?: T
}

/** A JSON body (`JSON.stringify` of the caller's value), with optional default keys. */
export function json<T>(defaults?: Partial<T>): BodyDecl<T> {
  return defaults === undefined ? { kind: 'json' } : { kind: 'json', defaults }
}
/** A multipart body the caller builds. */
export const form: BodyDecl<FormData> = { kind: 'form' }
/** A multipart body of one file part with a fixed field and file name. */
export function file(field: string, fileName: string): BodyDecl<Blob> {
  return { kind: 'file', field, fileName }
}

export interface OpDecl<P extends string, Q extends readonly QueryDecl[], B> {
  readonly method: Method
  /** `{wid}` is the workspace id; other placeholders are the caller's arguments, inserted unchanged. */
  readonly path: P
  /** `organization_id` among the keys is filled with the workspace id. */
  readonly query?: Q
  readonly body?: BodyDecl<B>
  readonly direct?: DirectKind
}

type PathParams<P extends string> = P extends `${string}{${infer K}}${infer Rest}` ? (K extends 'wid' ? never : K) | PathParams<Rest> : never

type KeyOf<D> = D extends string ? D : D extends QueryKey<infer K> ? K : never
// Strings are tested first: String.prototype has a `fixed` method, so 'page' extends { fixed: unknown }.
type IsCallerKey<D> = KeyOf<D> extends 'organization_id' ? false : D extends string ? true : D extends { fixed: unknown } ? false : true
type IsRequired<D> = D extends string
  ? true
  : D extends { default: unknown } | { optional: unknown } | { trim: true } | { flag: true } | { unless: unknown }
    ? false
    : true
type ValueOf<D> = D extends string
  ? QueryValue
  : D extends { flag: true }
    ? boolean
    : D extends { repeated: true }
      ? QueryValue | readonly QueryValue[]
      : QueryValue

type RequiredQuery<Q extends readonly QueryDecl[]> = {
  [D in Q[number] as IsCallerKey<D> extends true ? (IsRequired<D> extends true ? KeyOf<D> : never) : never]: ValueOf<D>
}
type OptionalQuery<Q extends readonly QueryDecl[]> = {
  [D in Q[number] as IsCallerKey<D> extends true ? (IsRequired<D> extends true ? never : KeyOf<D>) : never]?: ValueOf<D> | null
}
type BodyArg<B> = [B] extends [never] ? unknown : { body: B }
type Flatten<T> = { [K in keyof T]: T[K] }

export type OpArgs<P extends string, Q extends readonly QueryDecl[], B> = Flatten<
  { [K in PathParams<P>]: string } & RequiredQuery<Q> & OptionalQuery<Q> & BodyArg<B>
>

/** An operation: workspace nickname first, then its arguments; throws "Organization not found" before sending. */
export type Operation<A> = (
  nickname: string,
  ...args: [keyof A] extends [never] ? [args?: Record<string, never>] : Record<string, never> extends A ? [args?: A] : [args: A]
) => Promise<Response>

export function op<const P extends string, const Q extends readonly QueryDecl[] = readonly [], B = never>(
  decl: OpDecl<P, Q, B>,
): Operation<OpArgs<P, Q, B>> {
  return (nickname, ...rest) => {
    const args = (rest[0] ?? {}) as Record<string, unknown>
    const record = requireWorkspaceRecord(nickname)
    // Without an id the request would name no workspace at all.
    if (!record.id) throw new Error(ORGANIZATION_NOT_FOUND)
    const base = String(record.server_url ?? '').replace(/\/+$/, '')
    const url = base + fillPath(decl.path, record.id, args) + queryString(decl.query ?? [], record.id, args)
    const init = requestInit(decl, args)
    return send(decl.direct, nickname, url, init)
  }
}

function send(direct: DirectKind | undefined, nickname: string, url: string, init: RequestInit): Promise<Response> {
  switch (direct) {
    case 'access-only':
      return accessTokenRequest(url, init)
    case 'accept-json':
      return acceptJsonRequest(url, init)
    case 'upload':
      return uploadRequest(nickname, url, init)
    default:
      return authorizedRequest(url, init)
  }
}

function fillPath(path: string, workspaceId: string, args: Record<string, unknown>): string {
  return path.replace(/\{([^}]+)\}/g, (_, name: string) => (name === 'wid' ? workspaceId : String(args[name] ?? '')))
}

// An unset flag (false) counts as no value, like an absent one.
function hasValue(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '' && value !== false
}

function keyValues(decl: QueryKey, workspaceId: string, args: Record<string, unknown>): string[] {
  if (decl.key === 'organization_id') return [workspaceId]
  if (decl.fixed !== undefined) return ([] as QueryValue[]).concat(decl.fixed).map(String)
  if (decl.unless?.some((other) => hasValue(args[other]))) return []
  const given = args[decl.key]
  const value = given === undefined || given === null ? decl.default : given
  if (decl.flag) return value === true ? ['true'] : []
  if (value === undefined || value === null) return []
  const texts = (Array.isArray(value) ? value : [value]).map((v) => (decl.trim ? String(v).trim() : String(v)))
  if (decl.trim || decl.optional === 'blank') return texts.filter((t) => t.trim() !== '')
  if (decl.optional === 'empty') return texts.filter((t) => t !== '')
  return texts
}

function queryString(decls: readonly QueryDecl[], workspaceId: string, args: Record<string, unknown>): string {
  const pairs = decls.flatMap((d) => {
    const decl: QueryKey = typeof d === 'string' ? { key: d } : d
    const key = encodeURIComponent(decl.key)
    return keyValues(decl, workspaceId, args).map((v) => `${key}=${encodeURIComponent(v)}`)
  })
  return pairs.length ? `?${pairs.join('&')}` : ''
}

function requestInit(decl: OpDecl<string, readonly QueryDecl[], unknown>, args: Record<string, unknown>): RequestInit {
  const init: RequestInit = { method: decl.method }
  const body = decl.body
  if (!body || !('body' in args)) return init
  const given = args.body
  if (body.kind === 'json') {
    const merged = body.defaults && isPlainObject(given) ? { ...body.defaults, ...definedKeys(given) } : given
    init.body = JSON.stringify(merged)
  } else if (body.kind === 'file') {
    const data = new FormData()
    data.append(body.field ?? 'file', given as Blob, body.fileName)
    init.body = data
  } else {
    init.body = given as FormData
  }
  return init
}

function definedKeys(value: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined))
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}
