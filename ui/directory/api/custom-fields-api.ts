import { json, op } from '../../core'
import type { AttributeWrite, CustomFieldDefinitionWrite, CustomFieldValue } from '../model/custom-fields'

const SCOPED = ['organization_id'] as const
const ONE_ATTRIBUTE = ['organization_id', 'id', 'attribute_type'] as const
const FIELD = '/api/custom-fields/{field_id}'
const VALUES = '/api/custom-field-values/{entity_type}/{entity_id}'

export const customFieldsApi = {
  getAll: op({ method: 'GET', path: '/api/custom-fields', query: ['organization_id', 'entity_type'] }),
  active: op({ method: 'GET', path: '/api/custom-fields/active', query: ['organization_id', 'entity_type'] }),
  create: op({ method: 'POST', path: '/api/custom-fields', query: SCOPED, body: json<CustomFieldDefinitionWrite>() }),
  update: op({ method: 'PUT', path: FIELD, query: SCOPED, body: json<CustomFieldDefinitionWrite>() }),
  delete: op({ method: 'DELETE', path: FIELD, query: SCOPED }),
  toggle: op({ method: 'PUT', path: `${FIELD}/toggle-active`, query: SCOPED }),
}

export const customFieldValuesApi = {
  get: op({ method: 'GET', path: VALUES, query: SCOPED }),
  update: op({ method: 'PUT', path: VALUES, query: SCOPED, body: json<CustomFieldValue[]>() }),
}

export const attributesApi = {
  list: op({
    method: 'GET',
    path: '/api/attribute/list',
    query: ['organization_id', { key: 'types', repeated: true }, 'page', 'limit'],
  }),
  get: op({ method: 'GET', path: '/api/attribute', query: ONE_ATTRIBUTE }),
  update: op({ method: 'PUT', path: '/api/attribute', query: ONE_ATTRIBUTE, body: json<AttributeWrite>() }),
  delete: op({ method: 'DELETE', path: '/api/attribute', query: ONE_ATTRIBUTE }),
  create: op({ method: 'POST', path: '/api/attribute', query: SCOPED, body: json<AttributeWrite>() }),
}

export const attributeTypesApi = {
  getType: op({ method: 'GET', path: '/api/attribute/type', query: ['type', 'organization_id'] }),
}
