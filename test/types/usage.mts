// Typed use of the ES module entry, checked by tsc: every export, option and
// object shape as a caller meets them. Lines marked @ts-expect-error must fail.
import feedloom, { backend, createFeedStream, FeedType, parse, parseAsync } from 'feedloom';
import { createReadStream } from 'node:fs';
import { pipeline } from 'node:stream/promises';
import * as wasm from 'feedloom/wasm';
import type {
  AbortError,
  Category,
  Content,
  Entry,
  Feed,
  FeedError,
  FeedStream,
  Generator,
  Image,
  Link,
  MediaCommunity,
  MediaContent,
  MediaCredit,
  MediaObject,
  MediaRating,
  MediaText,
  MediaThumbnail,
  ParseAsyncOptions,
  Person,
  RecoveredFeed,
  Text,
  Warning,
  WarningCode,
} from 'feedloom';

const viaDefault: Feed = feedloom.parse('<feed/>');
const sameFunctions: [typeof parse, typeof parseAsync] = [feedloom.parse, feedloom.parseAsync];
const atom: 'Atom' = feedloom.FeedType.Atom;

const text = (t: Text | undefined): string => (t ? `${t.contentType}:${t.src ?? ''}:${t.content}` : '');
const person = (p: Person): string => [p.name, p.uri, p.email].join();
const link = (l: Link): string => [l.href, l.rel, l.mediaType, l.hrefLang, l.title].join() + (l.length ?? 0);
const category = (c: Category): string => [c.term, c.scheme, c.label].join();
const image = (i: Image | undefined): string =>
  i ? [i.uri, i.title, i.link && link(i.link), i.width, i.height, i.description].join() : '';
const generator = (g: Generator | undefined): string => (g ? [g.content, g.uri, g.version].join() : '');
const rating = (r: MediaRating | undefined): string => (r ? `${r.urn}=${r.value}` : '');
const content = (c: Content | undefined): string =>
  c ? [c.body, c.contentType, c.length, c.src && link(c.src)].join() : '';
const mediaContent = (m: MediaContent): string =>
  [m.url, m.contentType, m.height, m.width, m.duration, m.size, rating(m.rating)].join();
const thumbnail = (t: MediaThumbnail): string => image(t.image) + (t.time ?? '');
const mediaText = (t: MediaText): string => text(t.text) + (t.startTime ?? '') + (t.endTime ?? '');
const community = (c: MediaCommunity | undefined): number =>
  c ? (c.starsAvg ?? 0) + (c.starsCount ?? 0) + (c.starsMin ?? 0) + (c.starsMax ?? 0)
    + (c.statsViews ?? 0) + (c.statsFavorites ?? 0) : 0;
const credit = (c: MediaCredit): string => c.entity;
const media = (m: MediaObject): string => [
  text(m.title), m.content.map(mediaContent), m.duration, m.thumbnails.map(thumbnail),
  m.texts.map(mediaText), text(m.description), community(m.community), m.credits.map(credit),
].join();

function entry(e: Entry): string {
  const dates: (Date | undefined)[] = [e.updated, e.published];
  return [
    e.id, text(e.title), dates.map((d) => d?.toISOString()), e.authors.map(person), content(e.content),
    e.links.map(link), text(e.summary), e.categories.map(category), e.contributors.map(person),
    e.source, text(e.rights), e.media.map(media),
  ].join();
}

function describe(feed: Feed): string {
  const kind: FeedType = feed.feedType;
  const isJson: boolean = kind === FeedType.JSON;
  return [
    kind, isJson, feed.id, text(feed.title), feed.updated?.getTime(), feed.authors.map(person),
    text(feed.description), feed.links.map(link), feed.categories.map(category),
    feed.contributors.map(person), generator(feed.generator), image(feed.icon), feed.language,
    image(feed.logo), feed.published?.getTime(), rating(feed.rating), text(feed.rights),
    feed.ttl, feed.entries.map(entry),
  ].join();
}

async function main(): Promise<void> {
  describe(parse('{}'));
  describe(parse('{}', 'https://example.org/feed.json'));
  describe(parse('{}', null));
  describe(parse('{}', null, { sanitize: true, resolveUrls: false }));
  const controller = new AbortController();
  const options: ParseAsyncOptions = { signal: controller.signal };
  const feed: Feed = await parseAsync('<feed/>', 'https://example.org/', options);
  describe(feed);
  await parseAsync('<feed/>');
  await parseAsync('<feed/>', undefined, {});
  await parseAsync('<feed/>', null, null);
  await parseAsync('<feed/>', null, { signal: null });
  const recovered: RecoveredFeed = parse('<rss><channel>', null, { recover: true });
  const warnings: Warning[] = recovered.warnings;
  const codes: WarningCode[] = warnings.map((w) => w.code);
  console.log(codes, warnings.map((w) => `${w.line}:${w.column} x${w.count} ${w.message}`));
  const later: RecoveredFeed = await parseAsync('<rss>', undefined, { recover: true, signal: controller.signal });
  describe(later);
  describe(parse('<rss>', null, { recover: false }));
  try {
    await parseAsync('<feed/>', null, { signal: AbortSignal.timeout(10) });
  } catch (caught) {
    const error = caught as FeedError | AbortError;
    if (error.code === 'ABORT_ERR') {
      const reason: unknown = error.cause;
      console.log(error.name satisfies 'AbortError', reason);
    } else {
      console.log(error.code satisfies FeedError['code'], error.message);
      const place: number | undefined = error.line;
      if (error.column !== undefined) console.log(place, error.column.toFixed(0));
    }
  }
  // @ts-expect-error the content is a string
  parse(42);
  // @ts-expect-error recover is a boolean
  parse('<rss>', null, { recover: 'yes' });
  // @ts-expect-error warnings come only with recover: true
  console.log(parse('<rss>').warnings);
  // @ts-expect-error the source is a string
  void parseAsync('', 5);
  // @ts-expect-error the signal is an AbortSignal
  void parseAsync('', null, { signal: true });
  // @ts-expect-error an absent optional value is left out, never null
  const nullTitle: Feed = { ...feed, title: null };
  // @ts-expect-error title needs checking before use
  console.log(feed.title.content, nullTitle);
}

console.log(viaDefault, sameFunctions, atom);
void main();

// Which build is in use; feedloom/wasm has the same exports.
const which: 'native' | 'wasm' = backend;
const sameBackend: typeof which = feedloom.backend;
const fromWasm: ReturnType<typeof parse> = wasm.parse('<rss/>');
void sameBackend;
void fromWasm;

// Streaming: entries as they are read, the feed's own fields by 'feed'.
async function streaming(): Promise<void> {
  const stream: FeedStream = createFeedStream({ source: 'https://example.org/feed.xml', highWaterMark: 8 });
  stream.on('feed', (f) => console.log(f.feedType, f.entries.length));
  for await (const entry of createReadStream('feed.xml').pipe(stream)) {
    const e: Entry = entry;
    console.log(e.id, e.title?.content);
  }
  const recovering = createFeedStream({ recover: true });
  recovering.once('feed', (f) => console.log(f.warnings.length));
  await pipeline(createReadStream('feed.xml'), feedloom.createFeedStream(), async function* (entries: AsyncIterable<Entry>) {
    for await (const entry of entries) yield entry.id;
  });
  // @ts-expect-error the options are parse's
  createFeedStream({ recover: 'yes' });
  // @ts-expect-error a plain stream's feed has no warnings
  stream.on('feed', (f) => console.log(f.warnings));
  const sameStream: typeof createFeedStream = wasm.createFeedStream;
  void sameStream;
}
void streaming();
