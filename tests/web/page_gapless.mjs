// The change from track 1 to track 2 as the page plays it: seeked a few seconds before the end
// of track 1 and recorded on the audio thread (audio_tap.mjs) until track 2 has played a while.
// The last frame of track 1 and the first of track 2 are each found in the recording by their
// content, against the native renders (reference/track1-end.s16 and track2-start.s16, from
// web_reference_sound); a gapless change puts the one straight after the other, with no frame
// added between them and none left out, even with the main thread held busy across the change:
// the handover is the audio thread's. page_test.mjs calls the case with its helpers.

import { holdMainThreadBusy } from './audio_tap.mjs';

// How far before the end of track 1 the page is seeked: past the point where the player loads
// track 2 to follow it (5 s), with time to spare for the seek to land.
const seekBeforeEndSeconds = 8;

// In the page: the frames between the last frame of track 1 and the first of track 2 in the
// stereo recording `heard` (16-bit steps), or why they could not be told.
const framesBetweenTracks = `async (heard, rate) => {
  const load = async (name) => new Int16Array(await (await fetch('reference/' + name)).arrayBuffer());
  const end = await load('track1-end.s16');
  const start = await load('track2-start.s16');
  // A seek lands on a row and renders on from there: a sample may round a step or two apart
  // from the render from the start.
  const roundingSteps = 2;
  const peak = (frames, first, count) => {
    let most = 0;
    for (let i = 2 * first; i < 2 * (first + count) && i < frames.length; ++i) most = Math.max(most, Math.abs(frames[i]));
    return most;
  };
  // The first place at or after frame \`from\` where the frames of \`piece\` stand; -1 when
  // nowhere. A loud frame of the piece anchors the search.
  const locate = (piece, from) => {
    const frames = piece.length / 2;
    let anchor = 0;
    for (let i = 0; i < frames; ++i) if (Math.abs(piece[2 * i]) > Math.abs(piece[2 * anchor])) anchor = i;
    const close = (a, b) => Math.abs(a - b) <= roundingSteps;
    for (let at = Math.max(0, from); at + frames <= heard.length / 2; ++at) {
      if (!close(heard[2 * (at + anchor)], piece[2 * anchor])) continue;
      let same = true;
      for (let i = 0; i < 2 * frames && same; ++i) same = close(heard[2 * at + i], piece[i]);
      if (same) return at;
    }
    return -1;
  };
  // A second of sound shortly before the end of track 1 (the track may end on silence of its
  // own), ending \`before\` frames before its last frame.
  const endFrames = end.length / 2;
  let before = rate / 2;
  while (before < 5 * rate && peak(end, endFrames - before - rate, rate) < 128) before += rate / 2;
  if (endFrames < before + rate) return { error: 'the reference of the end of track 1 is too short' };
  const lastPiece = end.subarray(2 * (endFrames - before - rate), 2 * (endFrames - before));
  // A second from the first frame of sound of track 2.
  let sounding = 0;
  while (sounding < start.length / 2 && peak(start, sounding, 1) < 32) ++sounding;
  if (sounding + rate > start.length / 2) return { error: 'the reference of the start of track 2 has no second of sound' };
  const firstPiece = start.subarray(2 * sounding, 2 * (sounding + rate));
  const endAt = locate(lastPiece, 0);
  if (endAt < 0) return { error: 'the end of track 1 is not in what the page played' };
  const afterLast = endAt + rate + before;  // the frame after the last one of track 1
  const startAt = locate(firstPiece, afterLast - rate);
  if (startAt < 0) return { error: 'the start of track 2 is not in what the page played after track 1' };
  return { between: startAt - sounding - afterLast, afterLast, trailing: before };
}`;

export async function gaplessTrackChange(page, { rate, check, figure, waitFor, playOn, joinRecording }) {
  // Track 1 from its start, to know its length.
  const reports = await page.evaluate(() => testSession.positions.length);
  await page.keyboard.press('Digit1');
  if (!(await waitFor(page, (n) => testSession.positions.slice(n).some((p) => p.position < 1), 'key 1 starts track 1', reports))) return;
  const duration = await page.evaluate((n) => testSession.positions.slice(n).find((p) => p.position < 1).duration, reports);
  const target = duration - seekBeforeEndSeconds;
  const { from, seeked } = await page.evaluate((target) => {
    testTap.recording = true;
    const from = testTap.left.length;
    const seeked = testSession.positions.length;
    testSession.handlers.seekto({ seekTime: target });
    return { from, seeked };
  }, target);
  const heardThere = await waitFor(page, (n, target, duration) => testSession.positions.slice(n).some(
    (p) => p.duration === duration && Math.abs(p.position - target) < 1), 'the seek near the end of track 1 is heard', seeked, target, duration);
  if (!heardThere) return;
  await holdMainThreadBusy(page, seekBeforeEndSeconds + 2);
  const firstTitle = await page.evaluate(() => navigator.mediaSession.metadata?.title || '');
  if (!(await waitFor(page, (t) => (navigator.mediaSession.metadata?.title || '') !== t, 'track 2 follows track 1', firstTitle))) return;
  // Enough of track 2 for its first second of sound, and the recorder's last chunk.
  await playOn(page, rate * 3);

  const result = await page.evaluate(async (join, from, measure, rate) => {
    const [left, right] = eval(join)(from);
    const heard = new Int16Array(left.length * 2);
    for (let i = 0; i < left.length; ++i) {
      heard[2 * i] = Math.round(left[i] * 32768);
      heard[2 * i + 1] = Math.round(right[i] * 32768);
    }
    return eval(measure)(heard, rate);
  }, joinRecording, from, framesBetweenTracks, rate);
  if (result.error) {
    check(false, `the change from track 1 to track 2 on the page: ${result.error}`);
    return;
  }
  figure(`frames between the two tracks on the page ${result.between}`);
  check(result.between === 0, 'on the page track 2 starts on the frame after the last one of track 1: no frame added, none left out');
}
