// Every network call of the interface goes through this object, so tests can swap in a
// controllable fake.
export interface Transport {
  fetch(input: string, init?: RequestInit): Promise<Response>
}

export const transport: Transport = {
  fetch: (input, init) => globalThis.fetch(input, init),
}
