// Kestrune demo: catch the falling embers with the lantern (arrow keys or
// mouse). A soft drone plays all the time and every catch chimes, so muting
// the window is easy to hear.
(() => {
  const canvas = document.getElementById('field');
  const ctx = canvas.getContext('2d');
  const state = { x: 0.5, embers: [], score: 0, lives: 3, over: false, keys: {} };
  let audio = null;

  function resize() { canvas.width = innerWidth; canvas.height = innerHeight; }
  addEventListener('resize', resize);
  resize();

  function startAudio() {
    if (audio) return;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    audio = new AC();
    const drone = audio.createOscillator();
    const gain = audio.createGain();
    drone.type = 'triangle';
    drone.frequency.value = 110;
    gain.gain.value = 0.05;
    drone.connect(gain).connect(audio.destination);
    drone.start();
    document.getElementById('sound').textContent = 'sound ' + audio.state;
  }

  function chime(freq) {
    if (!audio) return;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.frequency.value = freq;
    gain.gain.setValueAtTime(0.2, audio.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.3);
    osc.connect(gain).connect(audio.destination);
    osc.start();
    osc.stop(audio.currentTime + 0.3);
  }

  function notify(text) {
    if (window.DedEreZudAzozudid)
      DedEreZudAzozudid.call('ShowMessageBox', text, (error, result) => {
        document.title = 'reply:' + JSON.stringify(result);
      });
  }

  // Native code may ask the page for the score.
  if (window.DedEreZudAzozudid)
    DedEreZudAzozudid.register('getScore', () => ({ score: state.score, lives: state.lives }));

  addEventListener('keydown', (e) => { state.keys[e.key] = true; startAudio(); });
  addEventListener('keyup', (e) => { state.keys[e.key] = false; });
  addEventListener('mousemove', (e) => { state.x = e.clientX / canvas.width; });
  addEventListener('mousedown', startAudio);
  document.getElementById('notice').onclick = () => notify('得分 ' + state.score);
  startAudio();

  function step() {
    if (state.keys.ArrowLeft) state.x -= 0.015;
    if (state.keys.ArrowRight) state.x += 0.015;
    state.x = Math.min(0.97, Math.max(0.03, state.x));
    if (!state.over && Math.random() < 0.03)
      state.embers.push({ x: Math.random(), y: -0.05, v: 0.004 + Math.random() * 0.006 });
    for (const e of state.embers) e.y += e.v;
    const caught = state.embers.filter((e) => e.y > 0.88 && e.y < 0.94 && Math.abs(e.x - state.x) < 0.05);
    const missed = state.embers.filter((e) => e.y >= 1);
    state.embers = state.embers.filter((e) => !caught.includes(e) && e.y < 1);
    if (caught.length) { state.score += caught.length; chime(660); }
    if (missed.length && !state.over) {
      state.lives -= missed.length;
      chime(220);
      if (state.lives <= 0) {
        state.over = true;
        notify('游戏结束 · Game over: ' + state.score);
      }
    }
    document.getElementById('score').textContent = state.score;
    document.getElementById('lives').textContent = Math.max(0, state.lives);
    if (audio) document.getElementById('sound').textContent = 'sound ' + audio.state;
  }

  function draw() {
    const w = canvas.width, h = canvas.height;
    const sky = ctx.createLinearGradient(0, 0, 0, h);
    sky.addColorStop(0, '#1b2340');
    sky.addColorStop(1, '#07080c');
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
    for (const e of state.embers) {
      ctx.fillStyle = '#ffb347';
      ctx.beginPath();
      ctx.arc(e.x * w, e.y * h, 7, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.fillStyle = '#f2c66d';
    ctx.fillRect(state.x * w - 0.05 * w, 0.9 * h, 0.1 * w, 10);
    if (state.over) {
      ctx.fillStyle = '#f2c66d';
      ctx.font = '32px sans-serif';
      ctx.textAlign = 'center';
      ctx.fillText('Game over · ' + state.score, w / 2, h / 2);
    }
  }

  (function frame() { step(); draw(); requestAnimationFrame(frame); })();
})();
