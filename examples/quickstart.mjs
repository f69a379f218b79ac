// Parses the sample JSON Feed beside this file and prints the normalised feed.
import { readFileSync } from 'node:fs';
import { parse } from 'feedloom';

const text = readFileSync(new URL('./sample.json', import.meta.url), 'utf8');
const feed = parse(text, 'https://notes.example.org/feed.json');

console.log(`${feed.feedType} feed "${feed.title?.content}" with ${feed.entries.length} entries`);
for (const entry of feed.entries) {
  const date = entry.published?.toISOString() ?? 'undated';
  console.log(`- ${date}  ${entry.title?.content}  (${entry.links[0]?.href ?? 'no link'})`);
}
console.log(JSON.stringify(feed, null, 2));
