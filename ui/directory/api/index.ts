export { contactsApi, associatedContactsApi, erpSyncApi } from './contacts-api'
export { customFieldsApi, customFieldValuesApi, attributesApi, attributeTypesApi } from './custom-fields-api'
