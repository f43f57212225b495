export { ChatComponent, type ChatComponentProps } from './chat-component'
export { reconnectConversations } from './model/session'
