// The page's side of the game: the canvas, the keys, the sound and the game record.
'use strict';

const shellduelPage = (() => {
  const recordPath = '/shellduel-record.txt';
  const soundCapacity = 4 * 48000;  // samples the audio thread may hold: four seconds
  const soundStartMilliseconds = 3000;  // the longest the sound may take to start
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const soundLine = document.getElementById('sound');
  const message = document.getElementById('message');

  const keys = [];
  let keyArrived = null;
  let waiting = false;
  let ended = false;
  let firstFrame = null;
  let frames = 0;
  let sound = null;  // {ready, failed, resting, posted, played, context, node, gain}
  let muted = false;

  // --- the screen ---
  // The frame at the emulated screen's own size; a copy of it enlarged by whole factors, sharp;
  // and that copy smoothed into the page's canvas. The whole factors are the smallest that make the
  // copy at least as large as the canvas, so every row and column keeps its edges to within one
  // blended pixel, at any size and with the screen's pixels 1.2 times as tall as wide.
  const frame = document.createElement('canvas');
  const frameContext = frame.getContext('2d');
  const sharp = document.createElement('canvas');
  const sharpContext = sharp.getContext('2d');

  function present() {
    const box = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(box.width * devicePixelRatio));
    const height = Math.max(1, Math.round(box.height * devicePixelRatio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const scaleX = Math.max(1, Math.ceil(width / frame.width));
    const scaleY = Math.max(1, Math.ceil(height / frame.height));
    if (sharp.width !== frame.width * scaleX || sharp.height !== frame.height * scaleY) {
      sharp.width = frame.width * scaleX;
      sharp.height = frame.height * scaleY;
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(frame, 0, 0, sharp.width, sharp.height);
    context.imageSmoothingEnabled = true;
    context.drawImage(sharp, 0, 0, width, height);
  }

  function show(rgba, width, height) {
    if (frame.width !== width || frame.height !== height) {
      frame.width = width;
      frame.height = height;
    }
    frameContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    present();
    frames += 1;
    if (firstFrame === null) {
      firstFrame = performance.now();
    }
  }
  new ResizeObserver(() => {
    if (frames > 0) {
      present();
    }
  }).observe(canvas);

  // --- the keys ---
  function keyArrives(code) {
    keys.push(code);
    if (keyArrived) {
      keyArrived();
    }
  }

  function onKeyDown(event) {
    if (ended) {
      return;
    }
    startSound();
    if (event.ctrlKey && (event.key === 'm' || event.key === 'M')) {
      event.preventDefault();
      if (!event.repeat) {
        setMuted(!muted);
      }
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return;  // the browser's own shortcuts
    }
    if (event.key === 'Enter') {
      if (!event.repeat) {
        keyArrives(1);
      }
    } else if (event.key === 'Backspace') {
      keyArrives(2);
    } else if (event.key === 'CapsLock') {
      if (!event.repeat) {
        keyArrives(3);
      }
    } else if ([...event.key].length === 1) {
      keyArrives(16 + 2 * event.key.codePointAt(0) + (event.shiftKey ? 1 : 0));
    } else {
      return;
    }
    event.preventDefault();
  }

  function takeKey() {
    return keys.length > 0 ? keys.shift() : -1;
  }

  function waitForKey(milliseconds) {
    return new Promise((resolve) => {
      if (keys.length > 0) {
        resolve();
        return;
      }
      const done = () => {
        clearTimeout(timer);
        keyArrived = null;
        resolve();
      };
      const timer = setTimeout(done, milliseconds);
      keyArrived = done;
    });
  }

  // The next frame; a page out of sight gets no frames, so it goes on at a slower pace.
  function nextFrame() {
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        clearTimeout(timer);
        resolve();
      };
      requestAnimationFrame(done);
      timer = setTimeout(done, 100);
    });
  }

  // A task of its own at once: a message to itself waits for no timer.
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => yielded.shift()();
  function yieldBriefly() {
    return new Promise((resolve) => {
      yielded.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  // --- the sound ---
  function updateSoundLine() {
    if (!sound) {
      soundLine.textContent = 'Sound starts at your first key.';
    } else if (sound.failed) {
      soundLine.textContent = 'This browser plays no sound.';
    } else {
      soundLine.textContent = muted ? 'Sound off.' : '';
    }
  }

  async function startSound() {
    if (sound) {
      return;
    }
    sound = {ready: false, failed: false, resting: false, posted: 0, played: 0};
    // Notes wait while the sound starts, so a start that never ends would hold the game up.
    const giveUp = new Promise((resolve, reject) => {
      setTimeout(() => reject(new Error('the audio context did not start')), soundStartMilliseconds);
    });
    try {
      await Promise.race([openSound(), giveUp]);
      sound.ready = true;
    } catch (error) {
      sound.failed = true;
      console.error('shellduel: no sound: ' + error);
    }
    updateSoundLine();
  }

  async function openSound() {
    const audio = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
    await audio.audioWorklet.addModule('speaker-worklet.js');
    const node = new AudioWorkletNode(audio, 'speaker', {numberOfInputs: 0, outputChannelCount: [1]});
    const gain = audio.createGain();
    gain.gain.value = muted ? 0 : 1;
    node.connect(gain).connect(audio.destination);
    node.port.onmessage = (event) => {
      sound.played = event.data;
      if (sound.played === sound.posted) {
        restSoon();
      }
    };
    Object.assign(sound, {context: audio, node, gain});
    await audio.resume();
  }

  // An audio thread that plays silence costs a few percent of a core: once everything queued has
  // played, the sound rests until the next note.
  const restAfterMilliseconds = 1000;
  let restTimer = 0;
  function restSoon() {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (sound.played === sound.posted && !sound.resting) {
        sound.resting = true;
        sound.context.suspend();
      }
    }, restAfterMilliseconds);
  }

  // While the sound is starting the notes wait; without sound they are dropped.
  function soundRoom() {
    if (!sound || sound.failed) {
      return -1;
    }
    if (!sound.ready) {
      return 0;
    }
    if (sound.context.state !== 'running' && !sound.resting) {
      return -1;
    }
    return Math.max(0, soundCapacity - (sound.posted - sound.played));
  }

  function play(samples) {
    if (sound.resting) {
      sound.resting = false;
      sound.context.resume();
    }
    clearTimeout(restTimer);
    const copy = new Int16Array(samples);
    sound.posted += copy.length;
    sound.node.port.postMessage(copy, [copy.buffer]);
  }

  function setMuted(value) {
    muted = value;
    if (sound && sound.gain) {
      sound.gain.gain.value = muted ? 0 : 1;
    }
    updateSoundLine();
  }

  // --- the end, and the record ---
  function finish() {
    ended = true;
    waiting = false;
    soundLine.textContent = 'The game is over. Reload the page to play again.';
  }

  function downloadRecord(event) {
    const link = event.currentTarget;
    try {
      const text = Module.FS.readFile(recordPath);
      if (link.href.startsWith('blob:')) {
        URL.revokeObjectURL(link.href);
      }
      link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    } catch (error) {
      event.preventDefault();
      message.textContent = 'No game record yet.';
    }
  }

  // --- the program's options, from the query string under the command line's names ---
  function programArguments() {
    const list = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      list.push(value === '' ? '--' + name : '--' + name + '=' + value);
    }
    list.push('--record=' + recordPath);
    return list;
  }

  if (new URLSearchParams(location.search).has('no-aspect')) {
    document.body.classList.add('square-pixels');
  }
  document.addEventListener('keydown', onKeyDown);
  document.getElementById('record').addEventListener('click', downloadRecord);

  return {
    show, takeKey, waitForKey, nextFrame, yieldBriefly, soundRoom, play, setMuted, finish,
    setWaiting: (value) => { waiting = value; },
    programArguments,
    showMessage: (text) => { message.textContent += text + '\n'; },
    // For the page's own checks and measurements.
    state: () => ({waiting: waiting && keys.length === 0, keys: keys.length, ended, firstFrame, frames, muted,
                   sound: sound ? {ready: sound.ready, failed: sound.failed, posted: sound.posted,
                                   played: sound.played} : null}),
    textDump: () => Module.UTF8ToString(Module._shellduelTextDump()),
    frame,
    recordPath,
  };
})();

var Module = {
  arguments: shellduelPage.programArguments(),
  print: (text) => {
    console.log(text);
    shellduelPage.showMessage(text);
  },
  printErr: (text) => {
    console.error(text);
    shellduelPage.showMessage(text);
  },
};
