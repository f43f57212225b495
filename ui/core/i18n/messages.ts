/** One area's English messages: flat keys, plural forms as `key_one` / `key_other`. */
export type Messages = Readonly<Record<string, string>>

/**
 * The Arabic side must carry every English key; it may add the plural forms English lacks
 * (`_zero`, `_two`, `_few`, `_many`).
 */
export type Translation<T extends Messages> = { readonly [K in keyof T]: string } & Messages

export interface Catalogue<T extends Messages = Messages> {
  en: T
  /** The messages, or a loader for them: languages other than English load only when chosen. */
  ar: Translation<T> | (() => Promise<Translation<T>>)
}
