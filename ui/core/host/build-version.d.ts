// The project version, put in by the build (vite.config.ts).
declare const __QUELT_VERSION__: string
