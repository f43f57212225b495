export * from './api'
export * from './model/contact'
export * from './model/custom-fields'
export * from './sign-in'
