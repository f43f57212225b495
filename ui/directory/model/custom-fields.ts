// Administrator-defined custom fields and attribute labels.

export type CustomFieldEntity = 'contact' | 'organization' | 'ticket'

export type FieldType =
  'text' | 'number' | 'date' | 'select' | 'multi_select' | 'radio' | 'checkbox' | 'email' | 'phone' | 'url' | 'multi_line' | 'decimal' | 'datetime'

export interface FieldOption {
  label: string
  value: string
  color: string
  is_active: boolean
}

export interface CustomFieldDefinition {
  id: string
  name: string
  label: string
  field_type: FieldType | string
  placeholder: string
  is_required: boolean
  entity_type: CustomFieldEntity
  /** Older definitions may hold plain texts. */
  options: (FieldOption | string)[]
  entry_status: number
  default_value: string
  tooltip: string
}

export type CustomFieldDefinitionWrite = Omit<CustomFieldDefinition, 'id'>

export interface CustomFieldValue {
  field_definition_id: string
  value: string
}

/** 0 Email, 1 Phone Number, 2 Address, 3 Tag, 4 Unit, 5 Payment Terms. */
export type AttributeType = 0 | 1 | 2 | 3 | 4 | 5

export interface AttributeRecord {
  id: string
  name: string
  description: string
  /** A number when sent; its display name when read. */
  attribute_type: AttributeType | string
  entry_type: number | string
  entry_status: number | string
  created_by?: string
  created_at?: string
}

export interface AttributeWrite {
  name: string
  description: string
  attribute_type: AttributeType
  /** 0 Default, 1 Custom. */
  entry_type: 0 | 1
  /** 0 Active, 1 Inactive. */
  entry_status: 0 | 1
}
