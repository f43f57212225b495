export { profileArea } from './area'
