import { Alert, Box, Modal, Text } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import L from 'leaflet'
import 'leaflet/dist/leaflet.css'
import { useEffect, useRef, useState } from 'react'
import { serviceData, serviceKey, useT } from '../../core'
import { mapApi } from '../api'
import { pickedPoint, typedPoint } from '../model/directory-rules'
import { AREA } from './directory-list-page'

const START: [number, number] = [20.5937, 78.9629]
const START_ZOOM = 5
const POINT_ZOOM = 13

interface MapSettings {
  tile_url: string
  attribution: string
}

export interface MapPickerProps {
  nickname: string
  opened: boolean
  latitude: string
  longitude: string
  onClose: () => void
  onPick: (point: { latitude: string; longitude: string }) => void
}

function useMapSettings(nickname: string) {
  return useQuery({
    queryKey: serviceKey(nickname, AREA, 'map', {}),
    queryFn: async () => (await serviceData<{ data: MapSettings }>(() => mapApi.settings(nickname), '')).data,
    staleTime: Infinity,
    retry: false,
  })
}

function LeafletView({
  settings,
  at,
  onPick,
  onTiles,
}: {
  settings: MapSettings
  at: [number, number] | null
  onPick: MapPickerProps['onPick']
  onTiles: (ok: boolean) => void
}) {
  const box = useRef<HTMLDivElement>(null)
  const t = useT('directory')
  // The latest callbacks, so the map is built once per opening.
  const latest = useRef({ onPick, onTiles })
  useEffect(() => {
    latest.current = { onPick, onTiles }
  })
  useEffect(() => {
    const el = box.current
    if (!el) return
    const map = L.map(el, { center: at ?? START, zoom: at ? POINT_ZOOM : START_ZOOM })
    const tiles = L.tileLayer(settings.tile_url, { attribution: settings.attribution, maxZoom: 19 })
    tiles.on('tileload', () => latest.current.onTiles(true))
    tiles.on('tileerror', () => latest.current.onTiles(false))
    tiles.addTo(map)
    let marker: L.CircleMarker | null = at ? L.circleMarker(at, { radius: 8 }).addTo(map) : null
    map.on('click', (e: L.LeafletMouseEvent) => {
      marker?.remove()
      marker = L.circleMarker(e.latlng, { radius: 8 }).addTo(map)
      latest.current.onPick(pickedPoint(e.latlng.lat, e.latlng.lng))
    })
    // The modal grows into place after the map is made; the map has to learn its final size.
    const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => map.invalidateSize())
    sizes?.observe(el)
    return () => {
      sizes?.disconnect()
      map.remove()
    }
    // `at` only places the first view of an opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [settings.tile_url, settings.attribution])
  return <Box ref={box} h={380} data-testid="map-picker" role="application" aria-label={t('map.label')} />
}

/** The address row's map: a click writes that point's coordinates; without tiles, the row's fields still take typed ones. */
export function MapPicker({ nickname, opened, latitude, longitude, onClose, onPick }: MapPickerProps) {
  const t = useT('directory')
  const settings = useMapSettings(nickname)
  const [tiles, setTiles] = useState<'waiting' | 'shown' | 'failed'>('waiting')
  // One tile that arrived means the map works, even if some others failed.
  const onTiles = (ok: boolean) => setTiles((was) => (ok ? 'shown' : was === 'shown' ? was : 'failed'))
  const unavailable = settings.isError || tiles === 'failed'
  return (
    <Modal opened={opened} onClose={onClose} title={t('map.title')} size="lg">
      <Text size="sm" c="dimmed" mb="xs">
        {t('map.hint')}
      </Text>
      {unavailable ? (
        <Alert color="yellow" mb="xs" data-testid="map-unavailable">
          {t('map.unavailable')}
        </Alert>
      ) : null}
      {opened && settings.data ? (
        <LeafletView settings={settings.data} at={typedPoint(latitude, longitude)} onPick={onPick} onTiles={onTiles} />
      ) : null}
      {latitude && longitude ? (
        <Text size="sm" mt="xs" data-testid="map-picked">
          {t('map.picked', { latitude, longitude })}
        </Text>
      ) : null}
    </Modal>
  )
}

export default MapPicker
