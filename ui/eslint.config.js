import js from '@eslint/js'
import tseslint from 'typescript-eslint'
import reactHooks from 'eslint-plugin-react-hooks'
import quelt from './eslint-rules/area-boundaries.js'

export default tseslint.config({ ignores: ['dist/**', 'node_modules/**'] }, js.configs.recommended, ...tseslint.configs.strict, {
  files: ['**/*.{ts,tsx}'],
  plugins: { 'react-hooks': reactHooks, quelt },
  rules: {
    ...reactHooks.configs.recommended.rules,
    '@typescript-eslint/no-explicit-any': 'error',
    'quelt/boundaries': 'error',
    'quelt/host-global': 'error',
  },
})
