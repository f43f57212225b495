// Contacts and customer organizations share one record, told apart by `type`.

/** 0 individual contact, 1 customer organization. */
export type ContactType = 0 | 1

export interface AttributeLabel {
  id: string
  name: string
}

interface EntryLabel {
  attribute_id: string
  attribute_value?: AttributeLabel
  attribute_label?: string | AttributeLabel
  attribute_value_id?: string
}

export interface EmailEntry extends EntryLabel {
  email: string
  is_primary: boolean
}

export interface PhoneEntry extends EntryLabel {
  country_id: string
  number: string
  is_primary: boolean
}

export interface AddressEntry extends EntryLabel {
  line1: string
  line2: string
  city: string
  region: string
  postal_code: string
  country_id?: string
  latitude: string
  longitude: string
  is_primary?: boolean
}

export interface ContactRecord {
  id: string
  type: ContactType
  code: string
  title?: string
  first_name?: string
  last_name?: string
  display_name?: string
  name?: string
  company_name: string
  entry_status: number
  credit_limit?: number
  default_discount_percentage?: number
  tax_number?: string
  place_of_supply?: string
  currency_id?: string
  currency?: { id: string }
  payment_terms_id?: string
  payment_terms?: { id: string }
  emails: EmailEntry[]
  phone_numbers: PhoneEntry[]
  addresses: AddressEntry[]
  logo_url?: string
  created_by?: string
  created_at?: string
  /** The workspace id, sent by the customer-organization forms. */
  organization_id?: string
}

/** What the forms send: the record without the fields only lists carry. */
export type ContactWrite = Omit<ContactRecord, 'id' | 'name' | 'created_by' | 'created_at' | 'currency' | 'payment_terms'>

export interface OverviewTicket {
  id: string
  ticket_number: string
  title: string
  description?: string
  Description?: string
  status: string
  priority: 'Low' | 'Medium' | 'High' | 'Urgent' | string
  created_at: string
}

export interface ContactOverview {
  display_name: string
  entry_status: number
  primary_email: string
  primary_phone: string
  company_name: string
  logo_url?: string
  stats: { total_tickets: number; open_tickets: number; bugs_raised: number; last_activity: string }
  recent_tickets: OverviewTicket[]
}

export interface AssociatedContact {
  id: string
  contact_id: string
  associated_id: string
  related_name: string
  contact?: Partial<ContactRecord> & { email?: string; phone_number?: string }
}

export interface AssociationWrite {
  id?: string
  contact_id?: string
  associated_id?: string
  related_name: string
  organization_id?: string
}
