import { form, json, op } from '../../core'
import type { MessageEdit, SavedReplyBody, UploadCompleteRequest, UploadGrantRequest } from '../model/chat'

const MESSAGE = '/api/organizations/{wid}/tickets/{ticket_id}/messages/{message_id}'

export const chatApi = {
  messages: op({
    method: 'GET',
    path: '/api/chat/{ticket_id}/messages',
    query: [
      { key: 'page', default: 1 },
      { key: 'limit', default: 50 },
      { key: 'before_seq', optional: 'empty' },
    ],
  }),
  upload: op({ method: 'POST', path: '/api/chat/{ticket_id}/upload', body: form, direct: 'upload' }),
  uploadGrant: op({ method: 'POST', path: '/api/chat/{ticket_id}/upload-grant', body: json<UploadGrantRequest>() }),
  uploadComplete: op({
    method: 'POST',
    path: '/api/chat/{ticket_id}/upload-complete',
    body: json<UploadCompleteRequest>(),
  }),
  editMessage: op({ method: 'PUT', path: MESSAGE, body: json<MessageEdit>() }),
  deleteMessage: op({ method: 'DELETE', path: MESSAGE }),
  savedReplies: op({ method: 'GET', path: '/api/saved-replies', query: ['organization_id'] }),
  createSavedReply: op({ method: 'POST', path: '/api/saved-replies', query: ['organization_id'], body: json<SavedReplyBody>() }),
  updateSavedReply: op({ method: 'PUT', path: '/api/saved-replies/{reply_id}', query: ['organization_id'], body: json<SavedReplyBody>() }),
  deleteSavedReply: op({ method: 'DELETE', path: '/api/saved-replies/{reply_id}', query: ['organization_id'] }),
}
