export * from './api'
export * from './model/insights'
export * from './model/dashboard-rules'
export { dashboardRoute } from './routes/dashboard-route'
