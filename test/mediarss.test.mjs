// Media RSS in Atom entries through parse: media objects, their property order and number kinds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

const entryWith = (media) => parse(`<feed xmlns="http://www.w3.org/2005/Atom"
    xmlns:media="http://search.yahoo.com/mrss/"><id>f</id>
  <entry><id>e</id>${media}</entry></feed>`, 'http://example.com/videos/feed.atom').entries[0];

const video = `
  <media:group>
    <media:title type="html">&lt;b&gt;First&lt;/b&gt;</media:title>
    <media:content url="clip.mp4" type="video/MP4" width="640" height="360"
                   fileSize="9007199254740993" duration="90">
      <media:rating scheme="urn:mpaa">pg</media:rating>
      <media:title>ignored: the group has a title</media:title>
    </media:content>
    <media:content url="http://example.com/audio.mp3" type="audio/mpeg"/>
    <media:rating>nonadult</media:rating>
    <media:thumbnail url="thumb.jpg" width="120" height="90" time="12.5"/>
    <media:text type="html" start="00:00:05" end="12.5"> &lt;i&gt;Hi&lt;/i&gt; </media:text>
    <media:description>About it</media:description>
    <media:community>
      <media:starRating average="4.5" count="10" min="1" max="5"/>
      <media:statistics views="2147483647" favorites="0"/>
    </media:community>
    <media:credit role="author"> Ann </media:credit>
  </media:group>`;

test('a media group, whole object and property order of every kind', () => {
  const entry = entryWith(video);
  assert.deepStrictEqual(entry.media, [{
    title: { contentType: 'text/html', content: '<b>First</b>' },
    content: [
      {
        url: 'http://example.com/videos/clip.mp4',
        contentType: 'video/mp4',
        height: 360,
        width: 640,
        duration: 90,
        size: 9007199254740992,
        rating: { urn: 'urn:mpaa', value: 'pg' },
      },
      {
        url: 'http://example.com/audio.mp3',
        contentType: 'audio/mpeg',
        rating: { urn: 'urn:simple', value: 'nonadult' },
      },
    ],
    thumbnails: [{ image: { uri: 'thumb.jpg', width: 120, height: 90 }, time: 12500 }],
    texts: [{ text: { contentType: 'text/html', content: '<i>Hi</i>' }, startTime: 5000, endTime: 12500 }],
    description: { contentType: 'text/plain', content: 'About it' },
    community: {
      starsAvg: 4.5, starsCount: 10, starsMin: 1, starsMax: 5, statsViews: 2147483647, statsFavorites: 0,
    },
    credits: [{ entity: ' Ann ' }],
  }]);

  const [media] = entry.media;
  assert.deepStrictEqual(Object.keys(media),
    ['title', 'content', 'thumbnails', 'texts', 'description', 'community', 'credits']);
  assert.deepStrictEqual(Object.keys(media.content[0]),
    ['url', 'contentType', 'height', 'width', 'duration', 'size', 'rating']);
  assert.deepStrictEqual(Object.keys(media.content[0].rating), ['urn', 'value']);
  assert.deepStrictEqual(Object.keys(media.thumbnails[0]), ['image', 'time']);
  assert.deepStrictEqual(Object.keys(media.thumbnails[0].image), ['uri', 'width', 'height']);
  assert.deepStrictEqual(Object.keys(media.texts[0]), ['text', 'startTime', 'endTime']);
  assert.deepStrictEqual(Object.keys(media.community),
    ['starsAvg', 'starsCount', 'starsMin', 'starsMax', 'statsViews', 'statsFavorites']);
  assert.deepStrictEqual(Object.keys(media.credits[0]), ['entity']);
});

test('an empty media object keeps its lists', () => {
  const entry = entryWith('<media:group/>');
  assert.deepStrictEqual(entry.media, [{ content: [], thumbnails: [], texts: [], credits: [] }]);
  assert.deepStrictEqual(Object.keys(entry.media[0]), ['content', 'thumbnails', 'texts', 'credits']);
});

test('groups first, then the entry-level object, which needs a content', () => {
  const lone = entryWith('<media:thumbnail url="t.jpg"/><media:title>T</media:title>');
  assert.deepStrictEqual(lone.media, []);

  const mixed = entryWith(`<media:content url="/top.mp4"/>
    <media:group><media:content url="/g.mp4"/></media:group>
    <media:thumbnail url="t.jpg"/>`);
  assert.deepStrictEqual(mixed.media, [
    { content: [{ url: 'http://example.com/g.mp4' }], thumbnails: [], texts: [], credits: [] },
    {
      content: [{ url: 'http://example.com/top.mp4' }],
      thumbnails: [{ image: { uri: 't.jpg' } }],
      texts: [],
      credits: [],
    },
  ]);
});

test('a bad media text type fails the parse', () => {
  assert.throws(() => entryWith('<media:title type="text">x</media:title>'), {
    code: 'GenericFailure',
    message: 'unable to parse feed: unsupported content type text',
  });
});
