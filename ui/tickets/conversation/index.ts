export { ChatComponent, type ChatComponentProps } from './chat-component'
