// Areas reach each other only through their index (core also through core/testing, from tests);
// only ui/core/host touches the host's global.
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const uiRoot = path.dirname(path.dirname(fileURLToPath(import.meta.url)))
const AREAS = new Set(['core', 'tickets', 'directory', 'admin', 'insights', 'profile', 'app', 'static'])

function areaOf(file) {
  const relative = path.relative(uiRoot, file)
  if (relative.startsWith('..')) return null
  const first = relative.split(path.sep)[0]
  return AREAS.has(first) ? first : null
}

function isTestFile(file) {
  return /\.test\.tsx?$/.test(file) || file.split(path.sep).includes('testing')
}

function allowedTarget(targetRelative, file) {
  const [area, ...rest] = targetRelative.split(path.sep)
  const inner = rest.join('/')
  if (inner === '' || inner === 'index' || inner === 'index.ts') return true
  return area === 'core' && inner === 'testing' && isTestFile(file)
}

const boundaries = {
  meta: {
    type: 'problem',
    docs: { description: 'an area imports another only through its index' },
    messages: {
      throughIndex: "'{{source}}' reaches into the {{area}} area; import it from its index ('{{index}}')",
      app: "'{{source}}': nothing but the entry imports the composition root",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename
    const own = areaOf(file)
    if (!own) return {}
    const check = (node) => {
      const source = node.source?.value
      if (typeof source !== 'string' || !source.startsWith('.')) return
      const target = path.resolve(path.dirname(file), source)
      const targetArea = areaOf(target)
      if (!targetArea || targetArea === own) return
      if (targetArea === 'app' && own !== 'static') {
        context.report({ node: node.source, messageId: 'app', data: { source } })
        return
      }
      const targetRelative = path.relative(uiRoot, target)
      if (allowedTarget(targetRelative, file)) return
      const index = path.relative(path.dirname(file), path.join(uiRoot, targetArea)).split(path.sep).join('/')
      context.report({ node: node.source, messageId: 'throughIndex', data: { source, area: targetArea, index } })
    }
    return {
      ImportDeclaration: check,
      ExportAllDeclaration: check,
      ExportNamedDeclaration: check,
      ImportExpression: check,
    }
  },
}

const hostGlobal = {
  meta: {
    type: 'problem',
    docs: { description: 'only ui/core/host touches the host global' },
    messages: { host: 'only ui/core/host touches {{name}}; use its helpers (tests: installHostBridge / removeHostBridge)' },
    schema: [],
  },
  create(context) {
    const relative = path.relative(uiRoot, context.filename).split(path.sep).join('/')
    if (relative.startsWith('core/host/')) return {}
    const report = (node, name) => context.report({ node, messageId: 'host', data: { name } })
    return {
      MemberExpression(node) {
        const name = node.property.type === 'Identifier' ? node.property.name : node.property.value
        if (name === '__QUELT__') report(node, name)
      },
      Identifier(node) {
        if (node.name === '__QUELT__' && node.parent.type !== 'MemberExpression' && node.parent.type !== 'TSPropertySignature')
          report(node, node.name)
      },
    }
  },
}

export default { rules: { boundaries, 'host-global': hostGlobal } }
