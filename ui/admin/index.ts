export * from './api'
export * from './model/team'
export * from './model/integration'
export { adminArea } from './area'
