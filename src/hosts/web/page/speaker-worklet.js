// Plays the speaker's samples on the audio thread, in order, with silence while none are left.
import {SampleQueue} from './speaker-samples.js';

class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new SampleQueue();
    this.reported = 0;
    this.port.onmessage = (event) => this.queue.add(event.data);
  }

  process(inputs, outputs) {
    this.queue.fill(outputs[0][0]);
    // The page hears how far playing has come about twenty times a second.
    const played = this.queue.played;
    if (played - this.reported >= 2400 || (this.queue.empty && played !== this.reported)) {
      this.reported = played;
      this.port.postMessage(played);
    }
    return true;
  }
}

registerProcessor('speaker', SpeakerPlayer);
