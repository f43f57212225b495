import { Kbd, Modal, Table } from '@mantine/core'
import { useT } from '../../core'

const ROWS: [string[], string][] = [
  [['j', '↓'], 'keys.move'],
  [['Enter'], 'keys.open'],
  [['x'], 'keys.select'],
  [['/'], 'keys.search'],
  [['a'], 'keys.assign'],
  [['s'], 'keys.status'],
  [['?'], 'keys.help'],
]

/** The "?" overlay: every key of the ticket screens. */
export function KeyHelp({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const t = useT('tickets')
  return (
    <Modal opened={opened} onClose={onClose} title={t('keys.title')} closeButtonProps={{ 'aria-label': t('keys.close') }}>
      <Table>
        <Table.Tbody>
          {ROWS.map(([keys, label]) => (
            <Table.Tr key={label}>
              <Table.Td>
                {keys.map((k) => (
                  <Kbd key={k} mr={4}>
                    {k}
                  </Kbd>
                ))}
                {label === 'keys.move' ? (
                  <>
                    {' / '}
                    <Kbd mr={4}>k</Kbd>
                    <Kbd>↑</Kbd>
                  </>
                ) : null}
              </Table.Td>
              <Table.Td>{t(label)}</Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Modal>
  )
}
