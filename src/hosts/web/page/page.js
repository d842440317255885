// The page's side of the game: the canvas, the keys, the sound and the game record.
'use strict';

const shellduelPage = (() => {
  const recordPath = '/shellduel-record.txt';
  const sampleRate = 48000;  // the rate the game renders its speaker at in every host
  const soundCapacity = 4 * sampleRate;  // samples the audio thread may hold: four seconds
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
  let sound = null;  // {ready, failed, resting, posted, played, path, context, gain, hand}
  let muted = false;

  // --- the screen ---
  // The frame at the emulated screen's own size, drawn into the page's canvas at the canvas's
  // size in device pixels by one nearest-neighbour drawImage: every page pixel is one of the
  // frame's pixels, never a blend, at any size and with the screen's pixels 1.2 times as tall as
  // wide, and the browser does the scaling in one step however large the page.
  const frame = document.createElement('canvas');
  const frameContext = frame.getContext('2d');

  function present() {
    const box = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(box.width * devicePixelRatio));
    const height = Math.max(1, Math.round(box.height * devicePixelRatio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const started = performance.now();
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, width, height);
    presenting.count += 1;
    presenting.milliseconds += performance.now() - started;
  }
  const presenting = {count: 0, milliseconds: 0};  // for the page's measurements

  function show(rgba, width, height) {
    if (frame.width !== width || frame.height !== height) {
      frame.width = width;
      frame.height = height;
    }
    frameContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    present();
    frames += 1;
    tell('shown');
    if (firstFrame === null) {
      firstFrame = performance.now();
      onVisibilityChange();  // a page opened out of sight
    }
  }
  new ResizeObserver(() => {
    if (frames > 0) {
      present();
    }
  }).observe(canvas);

  // --- the keys ---
  // What the page's other parts hear: the first key of the physical keyboard, a key that asks
  // for the help, any key while the help is shown, and every screen shown or waited at.
  const listeners = {keyboard: [], help: [], anyKey: [], shown: [], waiting: [], finished: [], muted: [], again: []};
  function tell(what, ...values) {
    for (const listener of listeners[what]) {
      listener(...values);
    }
  }

  function keyArrives(code) {
    keys.push(code);
    if (keyArrived) {
      keyArrived();
    }
  }

  // The keys of the page's keypad and of pasted text type by the same rule as the keyboard's:
  // a character is its code point, unshifted, so the game's Caps Lock decides a letter's case.
  function typeCharacter(character) {
    if (ended) {
      return;
    }
    startSound();
    const code = character.codePointAt(0);
    if (code >= 0x20 && code !== 0x7F) {
      keyArrives(16 + 2 * code);
    }
  }
  function typeNamedKey(name) {
    if (ended) {
      return;
    }
    startSound();
    keyArrives(name === 'Enter' ? 1 : 2);
  }

  // A control of the page's own takes Enter and Space for itself while it has the focus.
  function forAControl(event) {
    const target = event.target;
    return target instanceof Element && target.closest('button, a, input, select, textarea, [role="dialog"]') !== null &&
           (event.key === 'Enter' || event.key === ' ' || target.closest('input, select, textarea') !== null);
  }

  function onKeyDown(event) {
    tell('anyKey', event);
    if (forAControl(event)) {
      return;
    }
    if (event.key === 'F1' || event.key === '?') {
      // Deliberate: ? opens the help and types nothing, as F1 does; the game never asks for one.
      event.preventDefault();
      if (!event.repeat) {
        tell('help');
      }
      return;
    }
    if (ended) {
      return;
    }
    tell('keyboard');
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

  // Ctrl+V types the first line of the pasted text, without its line end.
  function onPaste(event) {
    if (ended || (event.target instanceof Element && event.target.closest('input, textarea'))) {
      return;
    }
    event.preventDefault();
    const text = (event.clipboardData ? event.clipboardData.getData('text/plain') : '').split(/\r\n|\r|\n/)[0];
    for (const character of text) {
      typeCharacter(character);
    }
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

  // On the audio thread where the browser has worklets (a secure page: https or this machine);
  // elsewhere, as on plain http, by a script processor on the page's own thread, with the same
  // samples. Either way the samples are the game's square wave.
  async function openSound() {
    const audio = new AudioContext({sampleRate, latencyHint: 'interactive'});
    const gain = audio.createGain();
    gain.gain.value = muted ? 0 : 1;
    gain.connect(audio.destination);
    Object.assign(sound, {context: audio, gain});
    if (audio.audioWorklet) {
      await audio.audioWorklet.addModule('speaker-worklet.js');
      const node = new AudioWorkletNode(audio, 'speaker', {numberOfInputs: 0, outputChannelCount: [1]});
      node.connect(gain);
      node.port.onmessage = (event) => heardPlayed(event.data);
      Object.assign(sound, {path: 'worklet', hand: (samples) => node.port.postMessage(samples, [samples.buffer])});
    } else {
      const {SampleQueue} = await import('./speaker-samples.js');
      const queue = new SampleQueue();
      const node = audio.createScriptProcessor(2048, 0, 1);
      node.onaudioprocess = (event) => {
        queue.fill(event.outputBuffer.getChannelData(0));
        if (queue.played !== sound.played) {
          heardPlayed(queue.played);
        }
      };
      node.connect(gain);
      Object.assign(sound, {path: 'script', node, hand: (samples) => queue.add(samples)});
    }
    await audio.resume();
  }

  function heardPlayed(played) {
    sound.played = played;
    if (sound.played === sound.posted) {
      restSoon();
    }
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
    sound.hand(copy);
  }

  function setMuted(value) {
    muted = value;
    if (sound && sound.gain) {
      sound.gain.gain.value = muted ? 0 : 1;
    }
    updateSoundLine();
    tell('muted', muted);
  }

  // --- the end, and the record ---
  function finish() {
    ended = true;
    waiting = false;
    stopTicks();
    showPaused(false);
    setCursor(0, 0, false, 0);
    soundLine.textContent = 'The game is over.';
    tell('finished');
  }

  // --- a page out of sight ---
  // The browser gives a hidden page no frames and runs its timers once a second at most. A local
  // game holds still then, and says so; a network game is stepped by the ticks of a worker, whose
  // timers are not held back, so that the opponent never waits for a hidden page.
  const pausedText = 'The game is paused while its page is hidden.';
  const tickMilliseconds = 16;
  let ticker = null;
  const ticking = {count: 0, longest: 0, last: 0};  // for the page's measurements
  function hidden() {
    return document.visibilityState === 'hidden';
  }
  function paused() {
    return hidden() && !network;
  }
  function showPaused(shown) {
    if (shown) {
      note.textContent = pausedText;
    } else if (note.textContent === pausedText) {
      note.textContent = '';
    }
  }
  function startTicks() {
    if (ticker !== null) {
      return;
    }
    const source = 'setInterval(() => postMessage(0), ' + tickMilliseconds + ');';
    const address = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    ticker = new Worker(address);
    URL.revokeObjectURL(address);
    ticker.onmessage = () => {
      const now = performance.now();
      if (ticking.count > 0) {
        ticking.longest = Math.max(ticking.longest, now - ticking.last);
      }
      ticking.last = now;
      ticking.count += 1;
      Module._shellduelStep();
    };
  }
  function stopTicks() {
    if (ticker !== null) {
      ticker.terminate();
      ticker = null;
    }
  }
  function onVisibilityChange() {
    if (ended || frames === 0) {
      return;
    }
    if (network) {
      if (hidden()) {
        startTicks();
      } else {
        stopTicks();
      }
    } else {
      showPaused(hidden());
    }
  }

  // A new battle after the end, without reloading: the game starts again in the same program with
  // the same options at the clock's time of day, as a fresh page would. A game with a friend
  // elsewhere, or a record watched, is not played again this way.
  function canPlayAgain() {
    return ended && !network && !query.has('replay') && !watchingOpened && programArguments !== null;
  }
  function playAgain() {
    if (!canPlayAgain()) {
      return false;
    }
    const wasMuted = muted;
    const now = new Date();
    keys.length = 0;
    ended = false;
    if (Module._shellduelPlayAgain(now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds()) !== 1) {
      ended = true;
      return false;
    }
    battleTime = timeOfDay(now);
    onVisibilityChange();
    setMuted(wasMuted);  // the new run starts with the options' sound, the player's choice stays
    updateSoundLine();
    tell('again');
    return true;
  }

  // A note beside the picture; a refusal of the options stays in the message above it.
  const note = document.getElementById('note');
  function downloadRecord(event) {
    const link = event.currentTarget;
    try {
      const text = Module.FS.readFile(recordPath);
      if (link.href.startsWith('blob:')) {
        URL.revokeObjectURL(link.href);
      }
      link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
      note.textContent = '';
    } catch (error) {
      event.preventDefault();
      note.textContent = 'No game record yet.';
    }
  }

  // --- the typing cursor, over the picture where the next character goes ---
  // It blinks as the adapter's does, on for 8 of its 60 frames a second and off for 8, by a timer
  // that runs only while it shows: an animation would have the browser draw every frame.
  const cursor = document.getElementById('cursor');
  const blinkMilliseconds = 133.467;
  let blinkTimer = 0;
  function setCursor(row, column, shown, colour) {
    cursor.hidden = !shown || ended;
    if (cursor.hidden) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
      return;
    }
    if (blinkTimer === 0) {
      cursor.style.visibility = 'visible';
      blinkTimer = setInterval(() => {
        cursor.style.visibility = cursor.style.visibility === 'hidden' ? 'visible' : 'hidden';
      }, blinkMilliseconds);
    }
    const cell = 8;
    Object.assign(cursor.style, {
      left: (100 * (column - 1) * cell / frame.width) + '%',
      top: (100 * ((row - 1) * cell + 6) / frame.height) + '%',
      width: (100 * cell / frame.width) + '%',
      height: (100 * 2 / frame.height) + '%',
      background: '#' + colour.toString(16).padStart(6, '0'),
    });
  }

  // --- the program's options, from the query string under the command line's names ---
  // Each is handed over as --NAME=VALUE, so that an option given no value is refused as one with
  // an empty value, and no option can take the next one for its value. A flag's empty value sets
  // it. The page keeps the game record itself; a battle without a time of day gets the page's
  // clock's, so that its link names it.
  const query = new URLSearchParams(location.search);
  const ownOptions = ['record'];
  function timeOfDay(date) {
    return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
  }
  const network = query.has('join') || query.has('room');
  let battleTime = query.has('time') || network || query.has('replay') ? query.get('time') : timeOfDay(new Date());
  const replayPath = '/shellduel-replay.txt';
  let replayAddress = null;
  function programArgumentsOf() {
    const list = query.has('replay') ? [] : ['--record=' + recordPath];
    for (const [name, value] of query) {
      if (ownOptions.includes(name)) {
        message.textContent += '--' + name + ': the page keeps the game record itself (the Game record link).\n';
        return null;
      }
      if (name === 'replay' && value !== '') {
        // A record from this page's own site, fetched before the game starts into its files.
        let address = null;
        try {
          address = new URL(value, location.href);
        } catch (error) {
          address = null;
        }
        if (address === null || address.origin !== location.origin) {
          message.textContent += '--replay: a record from this page\'s own site only: ' + value + '\n';
          return null;
        }
        replayAddress = address.href;
        list.push('--replay=' + replayPath);
        continue;
      }
      list.push('--' + name + '=' + value);
    }
    if (battleTime !== null && !query.has('time')) {
      list.push('--time=' + battleTime);
    }
    // A room is held by the relay that serves the page, unless the address names another.
    if (query.has('room') && !query.has('relay')) {
      list.push('--relay=' + (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host);
    }
    return list;
  }

  const programArguments = programArgumentsOf();

  // A record the player opened in the page, from a file picker or dropped on it, is watched as
  // ?replay= watches one: from the game's files, where it is put before the game starts.
  let watchingOpened = false;
  function watchOpened() {
    watchingOpened = true;
    Module.arguments = ['--replay=' + replayPath];
  }

  // The address of this battle: its options and its time of day.
  function battleLink() {
    if (battleTime === null || network || query.has('replay')) {
      return null;
    }
    const options = new URLSearchParams(query);
    options.set('time', battleTime);
    return location.origin + location.pathname + '?' + options.toString().replace(/=(&|$)/g, '$1');
  }

  if (query.has('no-aspect')) {
    document.body.classList.add('square-pixels');
  }
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('paste', onPaste);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.getElementById('record').addEventListener('click', downloadRecord);

  return {
    paused, show, takeKey, waitForKey, nextFrame, yieldBriefly, soundRoom, play, setMuted, finish, setCursor, canPlayAgain,
    playAgain,
    setWaiting: (value) => {
      waiting = value;
      if (value) {
        tell('waiting');
      }
    },
    programArguments, watchOpened, battleLink, replayAddress, replayPath, typeCharacter, typeNamedKey, startSound, listeners,
    battleTimeNow: () => timeOfDay(new Date()),
    battleTime: () => battleTime,
    muted: () => muted,
    ended: () => ended,
    showMessage: (text) => { message.textContent += text + '\n'; },
    showNote: (text) => { note.textContent = text; },
    // For the page's own checks and measurements.
    state: () => ({waiting: waiting && keys.length === 0, keys: keys.length, ended, firstFrame, frames, muted, presenting, ticking,
                   sound: sound ? {ready: sound.ready, failed: sound.failed, posted: sound.posted,
                                   played: sound.played, path: sound.path} : null}),
    textDump: () => Module.UTF8ToString(Module._shellduelTextDump()),
    frame,
    recordPath,
  };
})();

var Module = {
  arguments: shellduelPage.programArguments || [],
  print: (text) => {
    console.log(text);
    shellduelPage.showNote(text);
  },
  printErr: (text) => {
    console.error(text);
    shellduelPage.showMessage(text);
  },
};
