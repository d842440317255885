// The text screen read aloud: every row that changes, as the game waits for keys, goes into a
// live region, so that a screen reader says the question asked, what was typed, the wind, where
// the shot went and the casualties.
'use strict';

(() => {
  const page = shellduelPage;
  const region = document.getElementById('mirror');
  const longest = 40;  // the rows the region keeps
  let rows = [];
  let lastRow = -1;  // the row of the region's last line, which a row typed into replaces
  let timer = 0;

  function mirror() {
    timer = 0;
    const now = page.textDump().split('\n').map((row) => row.trim());
    for (let i = 0; i < now.length; ++i) {
      if (now[i] === (rows[i] || '') || now[i] === '') {
        continue;
      }
      const last = region.lastElementChild;
      if (last !== null && lastRow === i) {
        last.textContent = now[i];
      } else {
        const line = document.createElement('p');
        line.textContent = now[i];
        region.append(line);
        lastRow = i;
      }
    }
    rows = now;
    while (region.childElementCount > longest) {
      region.firstElementChild.remove();
    }
  }

  // Soon after the game starts waiting, so that a line typed in a hurry is read once.
  function soon() {
    if (timer === 0) {
      timer = setTimeout(mirror, 100);
    }
  }
  page.listeners.waiting.push(soon);
  page.listeners.finished.push(soon);
})();
