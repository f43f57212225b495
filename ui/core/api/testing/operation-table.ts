// The shared shape of every area's operation table: each row names an operation, calls it
// once and gives the exact request line and body kind the index prescribes. Takes the test
// runner as an argument so this module never pulls the runner into a build.
import type * as Vitest from 'vitest'
import { recordRequests, type RequestRecorder, type SentBodyKind } from './request-recorder'

/** [name ("group.operation", optionally followed by a blank and a note), call, "METHOD /path?query", body kind]. */
export type OperationRow = [name: string, call: () => Promise<Response>, line: string, body?: SentBodyKind]

type Runner = Pick<typeof Vitest, 'it' | 'beforeEach' | 'afterEach' | 'expect'>

export interface OperationTable {
  /** The recorder of the running test. */
  readonly recorder: RequestRecorder
  /** Starts recording afresh, for tests that need a stored workspace token. */
  record(options: { workspaceToken?: boolean }): RequestRecorder
}

/** "group.operation" for every operation of the given groups. */
export function operationNames(groups: Record<string, object>): string[] {
  return Object.entries(groups).flatMap(([group, ops]) => Object.keys(ops).map((name) => `${group}.${name}`))
}

export function operationTable(t: Runner, groups: Record<string, object>, rows: OperationRow[]): OperationTable {
  let current: RequestRecorder | undefined
  const table: OperationTable = {
    get recorder() {
      if (!current) throw new Error('no test is running')
      return current
    },
    record(options) {
      current?.restore()
      current = recordRequests(options)
      return current
    },
  }
  t.beforeEach(() => {
    localStorage.clear()
    table.record({})
  })
  t.afterEach(() => current?.restore())
  t.it.each(rows)('%s sends the indexed request', async (_name, call, line, body = 'none') => {
    await call()
    t.expect(table.recorder.sent.map((s) => [s.line, s.bodyKind])).toEqual([[line, body]])
  })
  t.it('has a row for every operation', () => {
    const named = new Set(rows.map(([name]) => name.split(' ')[0]))
    t.expect([...named].sort()).toEqual(operationNames(groups).sort())
  })
  return table
}
