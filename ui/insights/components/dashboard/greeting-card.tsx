import { accessToken, tokenClaims } from '../../../core'
import type { Dashboard } from '../../model/insights'
import { greeting, nameFromClaims } from '../../model/dashboard-rules'

export function GreetingCard({ data, now }: { data: Dashboard; now: Date }) {
  const name = nameFromClaims(tokenClaims(accessToken()))
  const hello = greeting(now.getHours())
  const chips = [
    `Assigned: ${data.my_work?.assigned_to_me ?? 0}`,
    `Unread: ${data.my_work?.unread ?? 0}`,
    `High: ${data.need_attention?.high_priority ?? 0}`,
    `SLA: ${data.need_attention?.sla_nearing_breach ?? 0}`,
  ]
  return (
    <section className="dash-card dash-greeting">
      <p className="dash-muted">{now.toLocaleDateString(undefined, { weekday: 'long', month: 'long', day: 'numeric' })}</p>
      <h1>{name ? `${hello}, ${name}` : hello}</h1>
      <ul className="dash-chips">
        {chips.map((c) => (
          <li key={c}>{c}</li>
        ))}
      </ul>
    </section>
  )
}
