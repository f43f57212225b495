export { ChatComponent, type ChatComponentProps } from './chat-component'
export { reconnectConversations } from './model/session'
export { ACCEPTED_FILES, uploadFiles, type UploadResult } from './model/upload'
