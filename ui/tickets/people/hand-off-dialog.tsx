import { Alert, Button, Group, Modal, Select, Skeleton, Stack, Text, Textarea, TextInput } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { useState } from 'react'
import { serviceKey, useT } from '../../core'
import { projectsApi } from '../api'
import type { HandOffResult, Project } from '../model/people-and-links'
import { answerOf, dataOf, toast, useNickname } from '../workflow/service-call'
import { canPassToProject, HAND_OFF_TITLE, handOffTitleHint } from './links-model'

export function HandOffDialog({
  ticket,
  onClose,
  onPassed,
}: {
  ticket: { id: string; ticket_number?: string; title?: string; description?: string }
  onClose: () => void
  onPassed: (result: HandOffResult) => void
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [chosen, setProjectId] = useState<string | null>(null)
  const [title, setTitle] = useState(ticket.title ?? '')
  const [description, setDescription] = useState(ticket.description ?? '')
  const [submitting, setSubmitting] = useState(false)

  const query = useQuery({
    queryKey: serviceKey(nick, 'tickets', 'projects'),
    staleTime: 0,
    retry: false,
    queryFn: async (): Promise<{ projects: Project[]; error: string | null }> => {
      const answer = await answerOf(() => projectsApi.projects(nick))
      if (answer.status === 0 && !answer.body) return { projects: [], error: t('wf.handoff.unreachable') }
      if (!answer.ok) return { projects: [], error: answer.message || t('wf.handoff.loadFailed') }
      return { projects: dataOf<Project[]>(answer) ?? [], error: null }
    },
  })
  const loading = query.isFetching
  const projects = query.data?.projects ?? []
  const error = query.data?.error ?? null
  // Exactly one project is chosen for the agent.
  const projectId = chosen ?? (projects.length === 1 ? (projects[0]?.id ?? null) : null)
  const load = () => void query.refetch()

  const hint = handOffTitleHint(title)
  const submit = async () => {
    if (!projectId) return
    setSubmitting(true)
    const answer = await answerOf(() =>
      projectsApi.pass(nick, { ticket_id: ticket.id, body: { project_id: projectId, title: title.trim(), description: description.trim() } }),
    )
    setSubmitting(false)
    if (answer.status === 0 && !answer.body) return toast.error(t('wf.handoff.notChanged'))
    if (!answer.ok) return toast.error(answer.message || t('wf.handoff.failed'))
    const result = dataOf<HandOffResult>(answer) ?? {}
    toast.success(result.issue_key ? t('wf.handoff.passedAs', { key: result.issue_key, status: result.ticket_status ?? '' }) : t('wf.handoff.passed'))
    onPassed(result)
  }
  return (
    <Modal opened onClose={onClose} title={t('wf.handoff.title')}>
      <Stack>
        <Text size="sm" c="dimmed">
          {ticket.ticket_number ? `#${ticket.ticket_number} · ` : ''}
          {t('wf.handoff.subtitle')}
        </Text>
        {error ? (
          <Alert color="red" role="alert">
            <Group justify="space-between">
              <Text size="sm">{error}</Text>
              <Button size="compact-sm" variant="light" onClick={load}>
                {t('wf.handoff.retry')}
              </Button>
            </Group>
          </Alert>
        ) : loading ? (
          <Skeleton height={36} />
        ) : projects.length === 0 ? (
          <Text size="sm">{t('wf.handoff.noProjects')}</Text>
        ) : (
          <Select
            label={t('wf.handoff.project')}
            placeholder={t('wf.handoff.selectProject')}
            data={projects.map((p) => ({ value: p.id, label: p.key ? `${p.key} — ${p.name}` : p.name }))}
            value={projectId}
            disabled={submitting}
            onChange={setProjectId}
          />
        )}
        <TextInput
          label={t('wf.handoff.bugTitle')}
          placeholder={t('wf.handoff.bugTitlePlaceholder')}
          value={title}
          maxLength={HAND_OFF_TITLE.max}
          disabled={submitting}
          error={hint ? t(hint) : undefined}
          onChange={(e) => setTitle(e.currentTarget.value)}
        />
        <Textarea
          label={t('wf.handoff.bugDescription')}
          placeholder={t('wf.handoff.bugDescriptionPlaceholder')}
          rows={5}
          value={description}
          disabled={submitting}
          onChange={(e) => setDescription(e.currentTarget.value)}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.cancel')}
          </Button>
          <Button disabled={!canPassToProject({ submitting, loading, projectId, title })} onClick={() => void submit()}>
            {submitting ? t('wf.handoff.passing') : t('wf.handoff.submit')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}
