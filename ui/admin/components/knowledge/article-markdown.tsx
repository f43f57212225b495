import Markdown from 'react-markdown'
import rehypeSanitize from 'rehype-sanitize'

const SAFE_LINK = /^(https?:|mailto:)/i

/** Only web and mail links survive; anything else (javascript:, data:, …) becomes no link at all. */
export function safeUrl(url: string): string {
  return SAFE_LINK.test(url.trim()) ? url : ''
}

/** An answer's light markup: raw HTML is dropped, the rest sanitised. */
export function ArticleMarkdown({ text }: { text: string }) {
  return (
    <div className="kb-markdown">
      <Markdown skipHtml rehypePlugins={[rehypeSanitize]} urlTransform={safeUrl}>
        {text}
      </Markdown>
    </div>
  )
}
