import { adminArea } from '../admin'
import type { Area } from '../core'
import { directoryArea } from '../directory'
import { insightsArea } from '../insights'
import { profileArea } from '../profile'
import { ticketsArea } from '../tickets'

// Every area of the program; the frame knows them only through this list.
export const areas: readonly Area[] = [insightsArea, ticketsArea, directoryArea, adminArea, profileArea]
