import { op } from '../op'

export const notificationsApi = {
  list: op({
    method: 'GET',
    path: '/api/notifications',
    query: ['organization_id', { key: 'page', default: 1 }, { key: 'limit', default: 50 }, { key: 'unread', flag: true }],
  }),
  markRead: op({ method: 'POST', path: '/api/notifications/{notification_id}/read' }),
  markAllRead: op({ method: 'POST', path: '/api/notifications/read-all', query: ['organization_id'] }),
  /** `read: true` clears only the read ones. */
  clearAll: op({ method: 'DELETE', path: '/api/notifications', query: ['organization_id', { key: 'read', flag: true }] }),
  remove: op({ method: 'DELETE', path: '/api/notifications/{notification_id}' }),
}
