// Core's face for tests only: helpers that pull in the testing library stay out of the program.
export { renderWithProviders, TestProviders } from './ui/testing'
export { ok, refuse, SERVICE_URL, serviceWorld, unreachable, WORKSPACE, type ServiceCall } from './ui/service-world'
