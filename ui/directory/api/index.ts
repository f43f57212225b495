export { contactsApi, associatedContactsApi, erpSyncApi, mapApi } from './contacts-api'
export { customFieldsApi, customFieldValuesApi, attributesApi, attributeTypesApi } from './custom-fields-api'
