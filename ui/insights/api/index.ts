export { dashboardApi, insightsApi } from './insights-api'
