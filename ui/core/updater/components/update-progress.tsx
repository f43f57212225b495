import { progressFill, progressLabel } from '../model/progress'
import type { InstallProgress } from '../model/update'
import './update-banner.css'

export function UpdateProgress({ progress }: { progress: InstallProgress }) {
  const fill = progressFill(progress)
  return (
    <div className="update-progress" data-testid="update-progress">
      <div
        className="update-progress-track"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={progress === null ? undefined : Math.round(fill)}
      >
        <div className="update-progress-fill" style={{ width: `${fill}%` }} />
      </div>
      <span className="update-progress-label">{progressLabel(progress)}</span>
    </div>
  )
}
