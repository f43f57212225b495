// The public interface's reference cards, in the order the page lists them.
export type Method = 'GET' | 'POST'

export interface ReferenceCard {
  key: string
  method: Method
  path: string
  /** The path with sample query values, as the example line shows it. */
  example: string
  json: boolean
  multipart?: boolean
  request?: unknown
  response: unknown
  hasNote: boolean
}

const ID = '3f2b8c1e-5d4a-4e9b-8a7c-1b2d3e4f5a6b'
const CONTACT = '9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d'
const CUSTOMER = '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f'
const STATUS = '7e6d5c4b-3a29-4180-9f7e-6d5c4b3a2910'
const ATTR = '37e32dbd-0769-44c6-8a70-818f94c0daa9'
const COUNTRY = 'c0a80101-0000-4000-8000-000000000001'
const AT = '2026-01-15T09:30:00Z'
const PAGE = { page: 1, limit: 20, total: 1, totalPages: 1 }

const envelope = (message: string, data: unknown) => ({ success: true, message, data })

const contactBody = {
  first_name: 'Layla',
  last_name: 'Haddad',
  title: 'Ms',
  company_name: 'Northwind Traders',
  emails: [{ email: 'layla@example.com', attribute_id: ATTR, is_primary: true }],
  phone_numbers: [{ number: '+15551230000', country_id: COUNTRY, attribute_id: ATTR, is_primary: true }],
  addresses: [
    { line1: '1 Harbour St', city: 'Springfield', region: 'CA', postal_code: '90001', country_id: COUNTRY, attribute_id: ATTR, is_primary: true },
  ],
}

const contactAnswer = (type: 0 | 1) => ({
  id: type === 0 ? CONTACT : CUSTOMER,
  code: type === 0 ? 'C-00042' : 'CU-00007',
  type,
  first_name: 'Layla',
  last_name: 'Haddad',
  company_name: 'Northwind Traders',
  display_name: type === 0 ? 'Layla Haddad' : 'Northwind Traders',
  organization_id: ID,
  created_at: AT,
  phone_numbers: [
    {
      id: '1',
      number: '+15551230000',
      country_id: COUNTRY,
      country_name: 'United States',
      attribute_id: ATTR,
      attribute_name: 'Mobile',
      is_primary: true,
      is_verified: false,
    },
  ],
  emails: [{ id: '1', email: 'layla@example.com', attribute_id: ATTR, attribute_name: 'Work', is_primary: true, is_verified: false }],
})

export const REFERENCE_CARDS: readonly ReferenceCard[] = [
  {
    key: 'search-contact',
    method: 'GET',
    path: '/api/v1/contacts',
    example: '/api/v1/contacts?q=layla&page=1&limit=20',
    json: false,
    response: envelope('Search results fetched', {
      items: [
        { id: CONTACT, code: 'C-00042', type: 'Contact', name: 'Layla Haddad', company_name: 'Northwind Traders', display_name: 'Layla Haddad' },
      ],
      pagination: PAGE,
    }),
    hasNote: true,
  },
  {
    key: 'search-organization',
    method: 'GET',
    path: '/api/v1/organizations',
    example: '/api/v1/organizations?q=northwind&page=1&limit=20',
    json: false,
    response: envelope('Search results fetched', {
      items: [
        {
          id: CUSTOMER,
          code: 'CU-00007',
          type: 'Customer',
          name: 'Northwind Traders',
          company_name: 'Northwind Traders',
          display_name: 'Northwind Traders',
        },
      ],
      pagination: PAGE,
    }),
    hasNote: true,
  },
  {
    key: 'contact-lookup',
    method: 'GET',
    path: '/api/v1/contacts/lookup',
    example: '/api/v1/contacts/lookup?phone=%2B15551230000',
    json: false,
    response: envelope('Associated contacts fetched', [
      { id: ID, contact_id: CONTACT, associated_id: CUSTOMER, customer_id: CUSTOMER, customer_name: 'Northwind Traders', related_name: 'Member' },
    ]),
    hasNote: true,
  },
  {
    key: 'contact',
    method: 'POST',
    path: '/api/v1/contacts',
    example: '/api/v1/contacts',
    json: true,
    request: contactBody,
    response: envelope('Contact created successfully', contactAnswer(0)),
    hasNote: true,
  },
  {
    key: 'organization',
    method: 'POST',
    path: '/api/v1/organizations',
    example: '/api/v1/organizations',
    json: true,
    request: { ...contactBody, company_name: 'Northwind Traders' },
    response: envelope('Organization created successfully', contactAnswer(1)),
    hasNote: true,
  },
  {
    key: 'create',
    method: 'POST',
    path: '/api/v1/tickets',
    example: '/api/v1/tickets',
    json: true,
    request: {
      title: 'Order #1042 arrived damaged',
      description: 'The box was crushed.',
      priority: 2,
      status_id: STATUS,
      contact_id: CONTACT,
      customer_id: CUSTOMER,
    },
    response: envelope('Ticket created successfully', {
      id: ID,
      ticket_number: 'TKT-00042',
      title: 'Order #1042 arrived damaged',
      description: 'The box was crushed.',
      priority: 2,
      ticket_status_id: STATUS,
      ticket_status_name: 'Open',
      organization_id: CUSTOMER,
      created_at: AT,
    }),
    hasNote: true,
  },
  {
    key: 'message',
    method: 'POST',
    path: '/api/v1/tickets/{ticket_id}/messages',
    example: `/api/v1/tickets/${ID}/messages`,
    json: true,
    request: { content: 'The customer sent a photo of the box.' },
    response: envelope('Message added successfully', {
      id: ID,
      ticket_id: ID,
      sender_id: CONTACT,
      sender_name: 'Integration Bot',
      content: 'The customer sent a photo of the box.',
      type: 1,
      created_at: AT,
    }),
    hasNote: true,
  },
  {
    key: 'attachment',
    method: 'POST',
    path: '/api/v1/tickets/{ticket_id}/attachments',
    example: `/api/v1/tickets/${ID}/attachments`,
    json: false,
    multipart: true,
    request: `curl -X POST "<BASE_URL>/api/v1/tickets/{ticket_id}/attachments" \\\n  -H "Authorization: Bearer <YOUR_TOKEN>" \\\n  -F "attachments=@photo.jpg" \\\n  -F "content=Photo of the damaged box"`,
    response: envelope('Attachment uploaded successfully', {
      id: ID,
      ticket_id: ID,
      content: 'Photo of the damaged box',
      attachments: [
        { id: `${ID}:0`, file_name: 'photo.jpg', file_url: 'https://desk.example.com/storage/…?expires=…&sig=…', mime_type: 'image/jpeg' },
      ],
    }),
    hasNote: true,
  },
  {
    key: 'ticket-search',
    method: 'GET',
    path: '/api/v1/tickets/search',
    example: '/api/v1/tickets/search?phone=%2B15551230000',
    json: false,
    response: envelope('Pending tickets fetched', [
      {
        id: ID,
        ticket_number: 'TKT-00042',
        title: 'Order #1042 arrived damaged',
        priority: 2,
        ticket_status_id: STATUS,
        ticket_status_name: 'Open',
        contact_id: CONTACT,
        contact_name: 'Layla Haddad',
        created_at: AT,
        last_message_at: AT,
      },
    ]),
    hasNote: true,
  },
  {
    key: 'status',
    method: 'GET',
    path: '/api/v1/tickets/{ticket_number}',
    example: '/api/v1/tickets/TKT-00042',
    json: false,
    response: envelope('Ticket fetched', {
      id: ID,
      ticket_number: 'TKT-00042',
      title: 'Order #1042 arrived damaged',
      ticket_status_id: STATUS,
      ticket_status_name: 'In Progress',
      assigned_agent_name: 'Ada Admin',
      updated_at: AT,
    }),
    hasNote: true,
  },
  {
    key: 'statuses',
    method: 'GET',
    path: '/api/v1/ticket-statuses',
    example: '/api/v1/ticket-statuses',
    json: false,
    response: envelope('Ticket statuses fetched', [{ id: STATUS, name: 'Open', system_status: 1, order_number: 1 }]),
    hasNote: false,
  },
  {
    key: 'custom-fields',
    method: 'GET',
    path: '/api/v1/custom-fields',
    example: '/api/v1/custom-fields?entity_type=ticket',
    json: false,
    response: envelope('Active custom fields fetched', [
      {
        id: ID,
        entity_type: 'ticket',
        name: 'order_number',
        label: 'Order number',
        field_type: 'text',
        options: [],
        placeholder: 'e.g. 1042',
        default_value: '',
        is_required: false,
        sort_order: 1,
      },
    ]),
    hasNote: true,
  },
  {
    key: 'kb-search',
    method: 'POST',
    path: '/api/v1/knowledge-base/search',
    example: '/api/v1/knowledge-base/search',
    json: true,
    request: { query: 'how do I return a damaged order', threshold: 0.5, limit: 5 },
    response: envelope('Knowledge base search completed', {
      query: 'how do I return a damaged order',
      threshold: 0.5,
      count: 1,
      results: [
        {
          id: ID,
          question: 'How do I return a damaged item?',
          answer: 'Reply with a photo and we send a label.',
          link: 'https://help.example.com/returns',
          tags: ['returns'],
          similarity: 0.82,
        },
      ],
    }),
    hasNote: true,
  },
]

export const PLACEHOLDER_BASE_URL = 'https://desk.example.com'

/** Headers a card lists: always the bearer, plus the JSON type for JSON posts. */
export function cardHeaders(card: ReferenceCard): string[] {
  const headers = ['Authorization: Bearer <YOUR_TOKEN>']
  if (card.json && card.method === 'POST') headers.push('Content-Type: application/json')
  return headers
}

export function exampleLine(card: ReferenceCard, baseUrl: string): string {
  return `${card.method} ${baseUrl.replace(/\/+$/, '')}${card.example}`
}

export function requestText(card: ReferenceCard): string | null {
  if (card.request === undefined) return null
  return typeof card.request === 'string' ? card.request : JSON.stringify(card.request, null, 2)
}

export function responseText(card: ReferenceCard): string {
  return JSON.stringify(card.response, null, 2)
}
