// The page's side of the game (runs inside the game's module, before it starts).
//  - /data lives in IndexedDB: read back before main runs, copied back after every save the
//    game completes (and when the page is hidden), one copy at a time.
//  - Sound starts at the first touch, click or key (browsers keep audio off until then).
//  - Hidden page: the game pauses and its sound is suspended.
//  - window.spiresiege.state({layout: true}) gives the game's state as JSON.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['canvas'] = document.getElementById('canvas');
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  // ?fps=1: the game logs its frame rate and work per frame every five seconds (as
  // SPIRESIEGE_FPS=1 does on the desktop).
  if (new URLSearchParams(window.location.search).get('fps')) {
    ENV['SPIRESIEGE_FPS'] = '1';
    ENV['SPIRESIEGE_LOG'] = 'info';
  }
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('spiresiege-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('spiresiege: saved progress could not be read from IndexedDB: ' + err);
    removeRunDependency('spiresiege-data');
  });
}]);

(function () {
  var page = window.spiresiege = window.spiresiege || {};
  page.firstFrame = null;   // {pageMs, gameMs} once the first frame is on screen
  page.saves = 0;           // copies of /data written to IndexedDB
  page.saving = false;

  // One copy of /data to IndexedDB at a time; a save made meanwhile is copied after it. The
  // game writes every file whole (temporary file, then rename) and IndexedDB commits a copy in
  // one transaction, so a tab closed mid-copy keeps the previous copy.
  var again = false;
  function persist() {
    if (page.saving) { again = true; return; }
    page.saving = true;
    FS.syncfs(false, function (err) {
      page.saving = false;
      if (err) console.warn('spiresiege: progress could not be written to IndexedDB: ' + err);
      else page.saves++;
      if (again) { again = false; persist(); }
    });
  }
  Module['spiresiegeStorageChanged'] = persist;
  page.persist = persist;

  Module['spiresiegeFirstFrame'] = function (gameMs) {
    page.firstFrame = {pageMs: performance.now(), gameMs: gameMs};
    var loading = document.getElementById('loading');
    if (loading) loading.remove();
  };

  page.state = function (options) {
    var layout = options && options.layout ? 1 : 0;
    return JSON.parse(UTF8ToString(Module['_spiresiege_state'](layout)));
  };

  function audioContext() {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext ? sdl.audioContext : null;
  }
  function resumeSound() {
    var ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume();
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, {capture: true, passive: true});
  });

  document.addEventListener('visibilitychange', function () {
    var hidden = document.hidden;
    if (Module['_spiresiege_page_hidden'] && runtimeInitialized) Module['_spiresiege_page_hidden'](hidden ? 1 : 0);
    var ctx = audioContext();
    if (ctx) { if (hidden) ctx.suspend(); else resumeSound(); }
    if (hidden && runtimeInitialized) persist();
  });
  window.addEventListener('pagehide', function () { if (runtimeInitialized) persist(); });
})();
