export * from './api'
export * from './model/insights'
