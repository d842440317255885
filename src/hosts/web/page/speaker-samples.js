// The speaker's samples in the order the game hands them over, read out into the sound's buffers.
export class SampleQueue {
  constructor() {
    this.chunks = [];
    this.at = 0;  // next sample of the first chunk
    this.played = 0;  // samples read out since the start
  }

  add(chunk) {
    this.chunks.push(chunk);
  }

  get empty() {
    return this.chunks.length === 0;
  }

  // Fills `out` with the next samples as -1..1, and with silence where none are left.
  fill(out) {
    let i = 0;
    while (i < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const count = Math.min(out.length - i, chunk.length - this.at);
      for (let k = 0; k < count; ++k) {
        out[i + k] = chunk[this.at + k] / 32768;
      }
      i += count;
      this.at += count;
      this.played += count;
      if (this.at === chunk.length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    out.fill(0, i);
  }
}
