export * from './api'
export * from './model/team'
export * from './model/integration'
