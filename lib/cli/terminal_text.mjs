// Text that is safe to write to a terminal: feed text with its control
// characters written as escapes, the text of an HTML or XHTML title, and
// JSON whose invisible controls are escaped for a terminal.
import { kLongestReferenceName, kNamedReferences } from './html_references.mjs';

// C0 (U+0000-U+001F), DEL, C1 (U+0080-U+009F): a terminal acts on them
// (ESC starts cursor moves, screen clears, OSC 52 clipboard writes and OSC 8
// links; U+009B is CSI on its own). The bidi embeddings, overrides and
// isolates (U+202A-U+202E, U+2066-U+2069) reorder what is shown after them.
const kUnsafe = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g;
// What JSON.stringify leaves as it is: it already escapes C0.
const kUnsafeInJson = /[\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g;

const hexEscape = (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`;

// Every control character and bidi control of `text` as a \uXXXX escape;
// the rest stays as it is. For one-line messages: a line feed is escaped too.
export function escapeControls(text) {
  return text.replace(kUnsafe, hexEscape);
}

// `text` as one line: runs of white space (line breaks included) become one
// space, the ends are trimmed, and the controls left are escaped.
export function oneLine(text) {
  return escapeControls(text.replace(/\s+/g, ' ').trim());
}

// JSON text with the controls a terminal would act on, and that
// JSON.stringify writes raw, as \u escapes. They can only stand inside
// strings, where the escape means the same character.
export function escapeJsonForTerminal(json) {
  return json.replace(kUnsafeInJson, hexEscape);
}

// The Windows-1252 characters that the numeric references &#x80; to
// &#x9f; stand for in HTML (numeric character reference end state); the
// five codes left out stay C1 controls.
const kWindows1252 = new Map([
  [0x80, 0x20ac], [0x82, 0x201a], [0x83, 0x0192], [0x84, 0x201e], [0x85, 0x2026],
  [0x86, 0x2020], [0x87, 0x2021], [0x88, 0x02c6], [0x89, 0x2030], [0x8a, 0x0160],
  [0x8b, 0x2039], [0x8c, 0x0152], [0x8e, 0x017d], [0x91, 0x2018], [0x92, 0x2019],
  [0x93, 0x201c], [0x94, 0x201d], [0x95, 0x2022], [0x96, 0x2013], [0x97, 0x2014],
  [0x98, 0x02dc], [0x99, 0x2122], [0x9a, 0x0161], [0x9b, 0x203a], [0x9c, 0x0153],
  [0x9e, 0x017e], [0x9f, 0x0178],
]);

const isDigit = (code) => code >= 0x30 && code <= 0x39;
const isHexDigit = (code) => isDigit(code) || ((code | 0x20) >= 0x61 && (code | 0x20) <= 0x66);
const isAlphanumeric = (code) => isDigit(code) || ((code | 0x20) >= 0x61 && (code | 0x20) <= 0x7a);

// The character reference at `at` (just after its '&'), as the HTML
// tokenizer reads one in text: [the text it stands for, the index after
// it], or null when it is no reference and the '&' stays as written.
function readReference(markup, at) {
  if (markup[at] === '#') {
    const hex = markup[at + 1] === 'x' || markup[at + 1] === 'X';
    const isDigitOfBase = hex ? isHexDigit : isDigit;
    let end = hex ? at + 2 : at + 1;
    const start = end;
    let value = 0;
    while (end < markup.length && isDigitOfBase(markup.charCodeAt(end))) {
      // Past U+10FFFF the value only has to stay out of range.
      value = Math.min(value * (hex ? 16 : 10) + parseInt(markup[end], 16), 0x110000);
      end++;
    }
    if (end === start) return null;
    if (markup[end] === ';') end++;
    if (value === 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) value = 0xfffd;
    return [String.fromCodePoint(kWindows1252.get(value) ?? value), end];
  }
  // The longest name in the table that the text starts with; names without
  // a semicolon are the legacy ones HTML reads without it.
  let run = at;
  const limit = Math.min(markup.length, at + kLongestReferenceName);
  while (run < limit && isAlphanumeric(markup.charCodeAt(run))) run++;
  if (markup[run] === ';') {
    const text = kNamedReferences.get(markup.slice(at, run + 1));
    if (text !== undefined) return [text, run + 1];
  }
  for (let end = run; end > at; end--) {
    const text = kNamedReferences.get(markup.slice(at, end));
    if (text !== undefined) return [text, end];
  }
  return null;
}

// The index just after the tag, comment or declaration that starts with the
// '<' at `at`, or -1 when that '<' is text. Follows the HTML tokenizer: a
// tag ends at the first '>' outside a quoted attribute value, a comment at
// '-->', '<!' and '<?' and '</' before a non-letter at the next '>'; one left
// open runs to the end.
function skipMarkup(markup, at) {
  const next = markup.charCodeAt(at + 1);
  const isLetter = (code) => (code | 0x20) >= 0x61 && (code | 0x20) <= 0x7a;
  const after = (index) => (index < 0 ? markup.length : index + 1);
  if (markup.startsWith('<!--', at)) {
    // '<!-->' and '<!--->' end at once.
    const close = markup.indexOf('>', at + 4);
    if (close === at + 4 || (close === at + 5 && markup[at + 4] === '-')) return close + 1;
    const end = markup.indexOf('-->', at + 4);
    return end < 0 ? markup.length : end + 3;
  }
  if (next === 0x21 || next === 0x3f) return after(markup.indexOf('>', at + 2));
  if (next === 0x2f) {
    if (at + 2 >= markup.length) return -1;
    if (!isLetter(markup.charCodeAt(at + 2))) return after(markup.indexOf('>', at + 2));
  } else if (!isLetter(next)) {
    return -1;
  }
  for (let i = at + 1; i < markup.length; i++) {
    const char = markup[i];
    if (char === '>') return i + 1;
    if (char !== '=') continue;
    let value = i + 1;
    while (value < markup.length && /[\t\n\f\r ]/.test(markup[value])) value++;
    if (markup[value] === '"' || markup[value] === "'") {
      const close = markup.indexOf(markup[value], value + 1);
      if (close < 0) return markup.length;
      i = close;
    } else {
      i = value - 1;
    }
  }
  return markup.length;
}

// The text of HTML or XHTML markup, as it reads on a page: tags, comments
// and declarations dropped, character references decoded (numeric and
// named). One pass, linear in the markup.
export function markupText(markup) {
  let text = '';
  let copied = 0;
  for (let i = 0; i < markup.length;) {
    const char = markup[i];
    if (char === '<') {
      const end = skipMarkup(markup, i);
      if (end >= 0) {
        text += markup.slice(copied, i);
        copied = i = end;
        continue;
      }
    } else if (char === '&') {
      const reference = readReference(markup, i + 1);
      if (reference !== null) {
        text += markup.slice(copied, i) + reference[0];
        copied = i = reference[1];
        continue;
      }
    }
    i++;
  }
  return text + markup.slice(copied);
}

// The media types whose text is markup rather than plain text.
const kMarkupTypes = new Set(['text/html', 'application/xhtml+xml']);

// A feed Text ({ contentType, content }) as one terminal-safe line: the text
// of markup, plain text as it is.
export function textLine({ contentType, content }) {
  return oneLine(kMarkupTypes.has(contentType) ? markupText(content) : content);
}
