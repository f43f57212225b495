// The entry document's shell paints before the interface's script is even compiled: this module is
// all the document loads, and it fetches the interface (script and styles) once the shell has had
// its frame.
requestAnimationFrame(() => setTimeout(() => void import('./main')))
