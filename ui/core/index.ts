export * from './api'
export * from './host'
export { displayName, displayInitial, type NamedPerson } from './model/display-name'
