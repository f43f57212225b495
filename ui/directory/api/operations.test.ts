import { afterEach, beforeEach, expect, it } from 'vitest'
import { operationTable, RECORDED_NICKNAME as N, RECORDED_WORKSPACE_ID as W, type OperationRow } from '../../core'
import { associatedContactsApi, attributesApi, attributeTypesApi, contactsApi, customFieldsApi, customFieldValuesApi, erpSyncApi } from './index'
import type { ContactWrite } from '../model/contact'
import type { CustomFieldDefinitionWrite } from '../model/custom-fields'

const O = `organization_id=${W}`
const contact: ContactWrite = { type: 0, code: 'CONT-1', company_name: 'Acme', entry_status: 0, emails: [], phone_numbers: [], addresses: [] }
const attribute = { name: 'Work', description: '', attribute_type: 2, entry_type: 1, entry_status: 0 } as const
const definition: CustomFieldDefinitionWrite = {
  name: 'tier',
  label: 'Tier',
  field_type: 'select',
  placeholder: '',
  is_required: false,
  entity_type: 'contact',
  options: [],
  entry_status: 1,
  default_value: '',
  tooltip: '',
}

const rows: OperationRow[] = [
  ['contacts.list', () => contactsApi.list(N, { types: 1, page: 1, limit: 10 }), `GET /api/contacts?${O}&types=1&page=1&limit=10`],
  [
    'contacts.listAllTypes',
    () => contactsApi.listAllTypes(N, { page: 2, limit: 25 }),
    `GET /api/contacts?${O}&types=0&types=1&types=2&page=2&limit=25`,
  ],
  [
    'contacts.search',
    () => contactsApi.search(N, { page: 1, limit: 10, types: 0, q: 'Ann & Bob' }),
    `GET /api/contacts/search?${O}&page=1&limit=10&types=0&q=Ann%20%26%20Bob`,
  ],
  [
    'contacts.filter',
    () => contactsApi.filter(N, { page: 1, limit: 10, types: 1, q: '   ' }),
    `GET /api/contacts/filter?${O}&page=1&limit=10&types=1`,
  ],
  ['contacts.getNextCode', () => contactsApi.getNextCode(N, { type: 1 }), `GET /api/contacts/code?${O}&type=1`],
  ['contacts.create', () => contactsApi.create(N, { body: contact }), `POST /api/contacts?${O}`, 'json'],
  ['contacts.get', () => contactsApi.get(N, { contact_id: 'C1' }), `GET /api/contacts/C1?${O}`],
  ['contacts.update', () => contactsApi.update(N, { contact_id: 'C1', body: contact }), `PUT /api/contacts/C1?${O}`, 'json'],
  ['contacts.delete', () => contactsApi.delete(N, { contact_id: 'C1' }), `DELETE /api/contacts/C1?${O}`],
  ['contacts.overview', () => contactsApi.overview(N, { contact_id: 'C1' }), `GET /api/contacts/overview/C1?${O}`],
  ['contacts.associated', () => contactsApi.associated(N, { contact_id: 'C1' }), `GET /api/contacts/C1/associated?${O}`],
  [
    'contacts.createAssociated',
    () => contactsApi.createAssociated(N, { contact_id: 'C1', body: [{ associated_id: 'C2', related_name: 'CTO' }] }),
    `POST /api/contacts/C1/associated?${O}`,
    'json',
  ],
  [
    'contacts.updateAssociated',
    () => contactsApi.updateAssociated(N, { contact_id: 'C1', body: { id: 'A1', related_name: 'CEO' } }),
    `PUT /api/contacts/C1/associated?${O}`,
    'json',
  ],
  ['contacts.deleteAssociated', () => contactsApi.deleteAssociated(N, { contact_id: 'C1' }), `DELETE /api/contacts/C1/associated?${O}`],
  [
    'contacts.uploadLogo',
    () => contactsApi.uploadLogo(N, { contact_id: 'C1', body: new Blob(['jpg']) }),
    `POST /api/contacts/C1/logo?${O}`,
    'multipart',
  ],
  ['contacts.removeLogo', () => contactsApi.removeLogo(N, { contact_id: 'C1' }), `DELETE /api/contacts/C1/logo?${O}`],
  [
    'associatedContacts.listForContact',
    () => associatedContactsApi.listForContact(N, { contact_id: 'C1' }),
    `GET /api/associated-contacts/contact/C1?${O}`,
  ],
  [
    'associatedContacts.create',
    () => associatedContactsApi.create(N, { body: { contact_id: 'C1', associated_id: 'C2', related_name: 'CTO' } }),
    `POST /api/associated-contacts?${O}`,
    'json',
  ],
  [
    'associatedContacts.update',
    () => associatedContactsApi.update(N, { association_id: 'A1', body: { related_name: 'CEO' } }),
    `PUT /api/associated-contacts/A1?${O}`,
    'json',
  ],
  ['associatedContacts.delete', () => associatedContactsApi.delete(N, { association_id: 'A1' }), `DELETE /api/associated-contacts/A1?${O}`],
  ['erpSync.syncContacts', () => erpSyncApi.syncContacts(N), `POST /api/erp/sync/contacts?${O}`],
  ['erpSync.syncQxContacts', () => erpSyncApi.syncQxContacts(N), `POST /api/erp/sync/qx-contacts?${O}`],
  ['customFields.getAll', () => customFieldsApi.getAll(N, { entity_type: 'organization' }), `GET /api/custom-fields?${O}&entity_type=organization`],
  ['customFields.active', () => customFieldsApi.active(N, { entity_type: 'ticket' }), `GET /api/custom-fields/active?${O}&entity_type=ticket`],
  ['customFields.create', () => customFieldsApi.create(N, { body: definition }), `POST /api/custom-fields?${O}`, 'json'],
  ['customFields.update', () => customFieldsApi.update(N, { field_id: 'F1', body: definition }), `PUT /api/custom-fields/F1?${O}`, 'json'],
  ['customFields.delete', () => customFieldsApi.delete(N, { field_id: 'F1' }), `DELETE /api/custom-fields/F1?${O}`],
  ['customFields.toggle', () => customFieldsApi.toggle(N, { field_id: 'F1' }), `PUT /api/custom-fields/F1/toggle-active?${O}`],
  [
    'customFieldValues.get',
    () => customFieldValuesApi.get(N, { entity_type: 'ticket', entity_id: 'T1' }),
    `GET /api/custom-field-values/ticket/T1?${O}`,
  ],
  [
    'customFieldValues.update',
    () => customFieldValuesApi.update(N, { entity_type: 'contact', entity_id: 'C1', body: [{ field_definition_id: 'F1', value: 'gold' }] }),
    `PUT /api/custom-field-values/contact/C1?${O}`,
    'json',
  ],
  [
    'attributes.list',
    () => attributesApi.list(N, { types: [0, 1, 2], page: 1, limit: 10 }),
    `GET /api/attribute/list?${O}&types=0&types=1&types=2&page=1&limit=10`,
  ],
  ['attributes.get', () => attributesApi.get(N, { id: 'AT1', attribute_type: 2 }), `GET /api/attribute?${O}&id=AT1&attribute_type=2`],
  [
    'attributes.update',
    () => attributesApi.update(N, { id: 'AT1', attribute_type: 2, body: attribute }),
    `PUT /api/attribute?${O}&id=AT1&attribute_type=2`,
    'json',
  ],
  ['attributes.delete', () => attributesApi.delete(N, { id: 'AT1', attribute_type: 2 }), `DELETE /api/attribute?${O}&id=AT1&attribute_type=2`],
  ['attributes.create', () => attributesApi.create(N, { body: attribute }), `POST /api/attribute?${O}`, 'json'],
  ['attributeTypes.getType', () => attributeTypesApi.getType(N, { type: 5 }), `GET /api/attribute/type?type=5&${O}`],
]

operationTable(
  { it, beforeEach, afterEach, expect },
  {
    contacts: contactsApi,
    associatedContacts: associatedContactsApi,
    erpSync: erpSyncApi,
    customFields: customFieldsApi,
    customFieldValues: customFieldValuesApi,
    attributes: attributesApi,
    attributeTypes: attributeTypesApi,
  },
  rows,
)
