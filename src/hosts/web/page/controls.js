// The page's controls around the picture: the line of buttons, the help, the keypad, the choice
// of a game before it starts, and the start of the game itself.
'use strict';

(() => {
  const page = shellduelPage;
  const byId = (id) => document.getElementById(id);

  // --- the help: a button, F1 or ?, and any key or Escape hides it again ---
  const help = byId('help');
  const helpButton = byId('help-button');
  function showHelp(shown) {
    help.hidden = !shown;
    helpButton.setAttribute('aria-expanded', String(shown));
    if (shown) {
      byId('help-close').focus();
    }
  }
  helpButton.addEventListener('click', () => showHelp(help.hidden));
  byId('help-close').addEventListener('click', () => showHelp(false));
  page.listeners.help.push(() => showHelp(help.hidden));
  page.listeners.anyKey.push((event) => {
    if (!help.hidden && event.key !== 'F1' && event.key !== '?') {
      showHelp(false);
      if (event.key === 'Escape') {
        event.preventDefault();
      }
    }
  });

  // --- sound and fullscreen ---
  const muteButton = byId('mute-button');
  function showMuted(muted) {
    muteButton.setAttribute('aria-pressed', String(muted));
  }
  muteButton.addEventListener('click', () => {
    page.startSound();
    page.setMuted(!page.muted());
  });
  page.listeners.muted.push(showMuted);
  showMuted(page.muted());

  const fullscreenButton = byId('fullscreen-button');
  if (!document.fullscreenEnabled) {
    fullscreenButton.hidden = true;
  }
  fullscreenButton.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  });

  // --- the keypad: on a touch screen, and wherever no key of a keyboard has been pressed ---
  const keypad = byId('keypad');
  const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  function showKeypad(shown) {
    keypad.hidden = !shown;
  }
  page.listeners.keyboard.push(() => {
    if (!touchScreen) {
      showKeypad(false);
    }
  });
  for (const button of keypad.querySelectorAll('button')) {
    // The keys keep the focus where it is, so that Enter on a keyboard never presses one of them.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      const name = button.dataset.key;
      if (name) {
        page.typeNamedKey(name);
      } else {
        page.typeCharacter(button.textContent);
      }
    });
  }

  // --- the link to this battle ---
  const link = page.battleLink();
  if (link !== null) {
    byId('share').hidden = false;
    byId('share-link').value = link;
    byId('share-copy').addEventListener('click', () => {
      byId('share-link').select();
      if (navigator.clipboard) {
        navigator.clipboard.writeText(byId('share-link').value).catch(() => document.execCommand('copy'));
      } else {
        document.execCommand('copy');
      }
    });
  }

  // --- play again: a new battle once this one is over ---
  const againButton = byId('again-button');
  page.listeners.finished.push(() => {
    againButton.hidden = !page.canPlayAgain();
  });
  againButton.addEventListener('click', () => {
    if (page.playAgain()) {
      againButton.hidden = true;
      const again = page.battleLink();
      if (again !== null) {
        byId('share-link').value = again;
      }
    }
  });

  // --- leaving a running game loses it: the browser asks first ---
  let started = false;
  window.addEventListener('beforeunload', (event) => {
    if (started && !page.ended()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  // --- a copy of the page for use without the network, where the browser keeps one ---
  if ('serviceWorker' in navigator && isSecureContext) {
    navigator.serviceWorker.register('offline.js').catch(() => {});
  }

  // --- the start: the game at once when the address chooses it, otherwise a choice first ---
  async function startGame() {
    started = true;
    showKeypad(true);
    if (page.replayAddress !== null) {
      // The record to watch is in the game's files before it starts.
      let text = null;
      try {
        const answer = await fetch(page.replayAddress);
        text = answer.ok ? new Uint8Array(await answer.arrayBuffer()) : null;
      } catch (error) {
        text = null;
      }
      if (text === null) {
        byId('message').textContent += '--replay: the record ' + page.replayAddress + ' cannot be fetched\n';
        started = false;
        return;
      }
      Module.preRun = [() => Module.FS.writeFile(page.replayPath, text)];
    }
    const script = document.createElement('script');
    script.src = 'shellduel.js';
    document.body.append(script);
  }

  // A record opened from a file, or dropped on the page, while the choice is offered.
  async function watchRecord(file) {
    if (started || file === undefined) {
      return;
    }
    started = true;
    let text = null;
    try {
      text = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      text = null;
    }
    if (text === null) {
      byId('message').textContent += 'The record ' + file.name + ' cannot be read.\n';
      started = false;
      return;
    }
    byId('chooser').hidden = true;
    page.watchOpened();
    Module.preRun = [() => Module.FS.writeFile(page.replayPath, text)];
    showKeypad(true);
    const script = document.createElement('script');
    script.src = 'shellduel.js';
    document.body.append(script);
  }
  byId('choose-record').addEventListener('change', (event) => watchRecord(event.target.files[0]));
  document.addEventListener('dragover', (event) => {
    if (!byId('chooser').hidden) {
      event.preventDefault();
    }
  });
  document.addEventListener('drop', (event) => {
    if (!byId('chooser').hidden) {
      event.preventDefault();
      watchRecord(event.dataTransfer.files[0]);
    }
  });

  // A choice goes to the address that names it, so that the address can be shared as it is.
  function choose(options) {
    const query = new URLSearchParams(options);
    query.set('time', page.battleTimeNow());
    location.search = '?' + query.toString();
  }
  byId('choose-two').addEventListener('click', () => choose({}));
  byId('choose-computer').addEventListener('click', () => {
    const own = document.querySelector('input[name="own-side"]:checked').value;
    choose({computer: own === 'left' ? 'right' : 'left', skill: byId('choose-skill').value});
  });

  // A room needs no time of day: the one who opens it starts the run.
  function chooseRoom(code) {
    location.search = '?' + new URLSearchParams({room: code}).toString();
  }
  byId('choose-open-room').addEventListener('click', () => chooseRoom('NEW'));
  byId('choose-join-room').addEventListener('click', () => {
    const code = byId('choose-code').value.trim();
    if (code !== '') {
      chooseRoom(code);
    }
  });
  // Rooms are there where the page is served by the relay, which answers a plain request for a
  // room with 426, "upgrade required".
  function offerRooms() {
    fetch('room/NEW', {cache: 'no-store'}).then((answer) => {
      byId('choose-friend').hidden = answer.status !== 426;
    }).catch(() => {});
  }

  if (page.programArguments === null) {
    return;  // refused: the message says why
  }
  if (location.search === '' || location.search === '?') {
    byId('chooser').hidden = false;
    byId('share').hidden = true;
    offerRooms();
    byId('choose-two').focus();
  } else {
    startGame();
  }
})();
