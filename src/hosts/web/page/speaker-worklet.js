// Plays the speaker's samples on the audio thread, in order, with silence while none are left.
class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.at = 0;  // next sample of the first chunk
    this.played = 0;  // samples played since the start
    this.reported = 0;
    this.port.onmessage = (event) => this.chunks.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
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
    // The page hears how far playing has come about twenty times a second.
    if (this.played - this.reported >= 2400 || (this.chunks.length === 0 && this.played !== this.reported)) {
      this.reported = this.played;
      this.port.postMessage(this.played);
    }
    return true;
  }
}

registerProcessor('speaker', SpeakerPlayer);
