import { file, json, op } from '../../core'
import type { AssociationWrite, ContactWrite } from '../model/contact'

const SCOPED = ['organization_id'] as const
const CONTACT = '/api/contacts/{contact_id}'
const TYPES = { key: 'types', repeated: true } as const

export const contactsApi = {
  list: op({ method: 'GET', path: '/api/contacts', query: ['organization_id', TYPES, 'page', 'limit'] }),
  listAllTypes: op({
    method: 'GET',
    path: '/api/contacts',
    query: ['organization_id', { key: 'types', fixed: [0, 1, 2] }, 'page', 'limit'],
  }),
  search: op({
    method: 'GET',
    path: '/api/contacts/search',
    query: ['organization_id', 'page', 'limit', TYPES, { key: 'q', optional: 'empty' }],
  }),
  filter: op({
    method: 'GET',
    path: '/api/contacts/filter',
    query: ['organization_id', 'page', 'limit', TYPES, { key: 'q', optional: 'blank' }],
  }),
  getNextCode: op({ method: 'GET', path: '/api/contacts/code', query: ['organization_id', 'type'] }),
  create: op({ method: 'POST', path: '/api/contacts', query: SCOPED, body: json<ContactWrite>() }),
  get: op({ method: 'GET', path: CONTACT, query: SCOPED }),
  update: op({ method: 'PUT', path: CONTACT, query: SCOPED, body: json<ContactWrite>() }),
  delete: op({ method: 'DELETE', path: CONTACT, query: SCOPED }),
  overview: op({ method: 'GET', path: '/api/contacts/overview/{contact_id}', query: SCOPED }),
  associated: op({ method: 'GET', path: `${CONTACT}/associated`, query: SCOPED }),
  createAssociated: op({ method: 'POST', path: `${CONTACT}/associated`, query: SCOPED, body: json<AssociationWrite | AssociationWrite[]>() }),
  updateAssociated: op({ method: 'PUT', path: `${CONTACT}/associated`, query: SCOPED, body: json<AssociationWrite | AssociationWrite[]>() }),
  deleteAssociated: op({ method: 'DELETE', path: `${CONTACT}/associated`, query: SCOPED }),
  uploadLogo: op({ method: 'POST', path: `${CONTACT}/logo`, query: SCOPED, body: file('logo', 'logo.jpg') }),
  removeLogo: op({ method: 'DELETE', path: `${CONTACT}/logo`, query: SCOPED }),
}

export const associatedContactsApi = {
  listForContact: op({ method: 'GET', path: '/api/associated-contacts/contact/{contact_id}', query: SCOPED }),
  create: op({ method: 'POST', path: '/api/associated-contacts', query: SCOPED, body: json<AssociationWrite>() }),
  update: op({
    method: 'PUT',
    path: '/api/associated-contacts/{association_id}',
    query: SCOPED,
    body: json<AssociationWrite>(),
  }),
  delete: op({ method: 'DELETE', path: '/api/associated-contacts/{association_id}', query: SCOPED }),
}

export const erpSyncApi = {
  syncContacts: op({ method: 'POST', path: '/api/erp/sync/contacts', query: SCOPED }),
  syncQxContacts: op({ method: 'POST', path: '/api/erp/sync/qx-contacts', query: SCOPED }),
}

export const mapApi = {
  settings: op({ method: 'GET', path: '/api/map/settings', query: SCOPED }),
}
