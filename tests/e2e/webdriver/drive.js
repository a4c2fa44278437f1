'use strict';
// Drives one program through WebKitWebDriver with selenium-webdriver.
//   node drive.js <driver url> <driver pid> <binary> <name> <version> app|host|refused [bundle]
// The session must name the program by its product name and version.
// "refused" is a program started without automation: New Session must be refused.
// "app" is the real client (its service is not reachable in tests): a session, its URL, what
// its own local page reads through the app namespace (bundle is the packaging kind that the
// program's marker must name, or "null"), the tray namespace answering that no tray plugin is
// registered, and Close Window, which must end the program while the session is still there;
// then quit.
// "host" is the scenario host with webdriver.html: the whole round of commands, then quit
// with the program still running.
// The last line is PASS, or FAIL: <reason> with a non-zero status.
const { execFileSync } = require('child_process');
const fs = require('fs');
const { Builder, By } = require('selenium-webdriver');
const { decodePng } = require('./png');

// WebKitWebDriver waits for the browser without a limit of its own.
const NEW_SESSION_LIMIT_MS = 60000;
// Limits that only turn what never comes into a named failure, far above any machine's time.
const ANSWER_LIMIT_MS = 60000;
const PAINTED_LIMIT_MS = 60000;

function fail(reason) {
  const error = new Error(reason);
  error.verdict = true;
  throw error;
}

function check(condition, what) {
  if (!condition) fail(what);
}

function withLimit(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => {
      const error = new Error(`${what} did not answer within ${ms / 1000} s`);
      error.verdict = true;
      reject(error);
    }, ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

async function newSession(server, binary, browserName) {
  const driver = new Builder()
    .usingServer(server)
    .withCapabilities({ browserName, 'webkitgtk:browserOptions': { binary, args: [] } })
    .build();
  // The driver object is itself a promise of the session; its rejection is seen through getSession.
  driver.catch(() => {});
  const session = await withLimit(driver.getSession(), NEW_SESSION_LIMIT_MS, 'New Session');
  return { driver, session };
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);

// Element screenshots come back black under Xvfb, so the element is cut out of the page shot.
// Answers what is wrong with the shot, or null when it shows the swatch on the white page.
function swatchProblem(png, rect, scale) {
  if (!(png.width > 0 && png.height > 0)) return 'the screenshot is empty';
  const x0 = Math.round(rect.x * scale), y0 = Math.round(rect.y * scale);
  const x1 = Math.round((rect.x + rect.width) * scale), y1 = Math.round((rect.y + rect.height) * scale);
  if (!(x1 <= png.width && y1 <= png.height)) return `the swatch ${x0},${y0}-${x1},${y1} is outside the ${png.width}x${png.height} shot`;
  const swatch = [200, 40, 160];
  for (let y = y0 + 2; y < y1 - 2; y += 3)
    for (let x = x0 + 2; x < x1 - 2; x += 3) {
      const p = png.pixel(x, y);
      if (!near(p, swatch)) return `pixel ${x},${y} of the swatch is ${p}, not ${swatch}`;
    }
  const outside = png.pixel(Math.max(0, x0 - 20), Math.max(0, y0 - 20));
  if (!near(outside, [255, 255, 255])) return `the page around the swatch is ${outside}, not white`;
  return null;
}

// A screenshot shows what the web view has painted, which may trail the page's own state by
// frames on a busy machine. So the page first lets two animation frames pass (the swatch is in
// a frame that has gone out), and the shot is then taken again until it shows the swatch.
async function checkSwatchPainted(driver) {
  await driver.manage().setTimeouts({ script: ANSWER_LIMIT_MS });
  await driver.executeAsyncScript(
    'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
  const scale = (await driver.executeScript('return window.devicePixelRatio;')) || 1;
  const rect = await driver.findElement(By.id('swatch')).getRect();
  const deadline = Date.now() + PAINTED_LIMIT_MS;
  for (let shots = 1; ; shots++) {
    // A screenshot of a static page never answers when the non-DMABUF renderer is forced.
    const shot = Buffer.from(await withLimit(driver.takeScreenshot(), 30000, 'Take Screenshot'), 'base64');
    const png = decodePng(shot);
    const problem = swatchProblem(png, rect, scale);
    if (!problem) {
      console.log(`page screenshot ${png.width}x${png.height} at scale ${scale}, swatch painted in shot ${shots}`);
      return;
    }
    if (Date.now() > deadline) fail(`${problem} (still, in shot ${shots})`);
    await driver.executeAsyncScript('requestAnimationFrame(arguments[arguments.length - 1]);');
  }
}

async function driveHost(driver) {
  const url = await driver.getCurrentUrl();
  check(url === 'test://localhost/webdriver.html', `current URL is ${url}`);

  const button = await driver.findElement(By.id('press'));
  const before = await button.getText();
  check(before === 'press me', `the button reads "${before}" before the click`);
  await button.click();
  await driver.wait(async () => (await button.getText()) === 'pressed', ANSWER_LIMIT_MS, 'the button text after the click');

  const result = await driver.executeScript('return [document.title, window.__presses, arguments[0] + 1];', 41);
  check(JSON.stringify(result) === JSON.stringify(['webdriver page', 1, 42]), `the script returned ${JSON.stringify(result)}`);

  await checkSwatchPainted(driver);
}

// The program is the driver's child: it has ended when the driver has no children left.
function programRunning(driverPid) {
  try {
    return execFileSync('pgrep', ['-P', driverPid]).toString().trim() !== '';
  } catch {
    return false;  // pgrep found nothing
  }
}

async function closeWindow(driver, driverPid) {
  check(programRunning(driverPid), 'the program is not running before Close Window');
  await driver.close();
  const deadline = Date.now() + ANSWER_LIMIT_MS;
  while (programRunning(driverPid) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
  check(!programRunning(driverPid), `the program still runs ${ANSWER_LIMIT_MS / 1000} s after Close Window`);
}

// A page of the client's own origin that stays put: the start page hands over to the service
// at once, and only pages of the client's own origin may call its commands.
const LOCAL_PAGE = 'kestu://localhost/styles.css';

async function driveApp(driver, bundle) {
  // The start page hands over to the service's chat page at once, which shows or fails to the
  // offline page (no service is reachable here). Only once that has settled is the local page
  // opened: a page asked for while the chat page is still being looked up can be overtaken by
  // that lookup's failure, which is not what this scenario is about.
  const settled = /^kestu:\/\/localhost\/offline\.html\?|^https:\/\/[^/]+\/chat\.html$/;
  let url;
  await driver.wait(async () => {
    url = await driver.getCurrentUrl();
    return settled.test(url);
  }, ANSWER_LIMIT_MS).catch(() => {});
  check(settled.test(url),
    `the client settled on ${url}, neither the chat page nor the offline page`);

  await driver.get(LOCAL_PAGE);
  const here = await driver.getCurrentUrl();
  check(here === LOCAL_PAGE, `after navigating to ${LOCAL_PAGE} the URL is ${here}`);
  await driver.manage().setTimeouts({ script: ANSWER_LIMIT_MS });
  const got = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const api = window.__KESTU__;
    if (!api) return done({ error: 'no window.__KESTU__ on the page' });
    const settle = (p) => p.then((ok) => ({ ok }), (err) => ({ err: String(err) }));
    Promise.all([api.app.getName(), api.app.getVersion(), api.app.getIdentifier(), api.app.getBundleType(),
                 api.app.supportsMultipleWindows(), api.app.getKestuVersion()])
      .then(async (app) => done({
              app,
              tray: await settle(api.tray.TrayIcon.getById('main')),
              webviews: await settle(window.__KESTU_INTERNALS__.invoke('plugin:webview|get_all_webviews')
                .then((list) => JSON.stringify(list))),
              dirs: await Promise.all([api.path.homeDir(), api.path.appDataDir(), api.path.appConfigDir(),
                                       api.path.downloadDir()].map(settle))
            }),
            (err) => done({ error: String(err) }));`);
  check(!got.error, `the app namespace failed: ${got.error}`);
  const [name, version, identifier, bundleType, multiple, kestuVersion] = got.app;
  const expected = ['Tovra', '0.1.0', 'com.quenfo.tovra', bundle === 'null' ? null : bundle, true];
  check(JSON.stringify(got.app.slice(0, 5)) === JSON.stringify(expected),
    `the page read ${JSON.stringify([name, version, identifier, bundleType, multiple])}, not ${JSON.stringify(expected)}`);
  check(/^\d+\.\d+\.\d+/.test(kestuVersion), `the framework version is ${JSON.stringify(kestuVersion)}`);
  check(got.tray.err === 'plugin tray not found', `the tray namespace answered ${JSON.stringify(got.tray)}`);
  // Text as it came, so that the key order is checked too.
  check(got.webviews.ok === '[{"windowLabel":"main","label":"main"}]',
    `get_all_webviews answered ${JSON.stringify(got.webviews)}`);
  // The directories follow the environment the client was started with (webdriver.sh sets it).
  const home = process.env.HOME;
  const dirs = [home, `${process.env.XDG_DATA_HOME}/${identifier}`, `${process.env.XDG_CONFIG_HOME}/${identifier}`,
                `${home}/Fetched`].map((ok) => ({ ok }));
  check(JSON.stringify(got.dirs) === JSON.stringify(dirs),
    `the path namespace answered ${JSON.stringify(got.dirs)}, not ${JSON.stringify(dirs)}`);
  // An installed client (the package test sets these): its launcher badge and progress requests
  // address the entry "<name>.desktop", which must be a file the package installed, and its
  // resources are looked for where the path rule puts an installed program's.
  const entries = process.env.KESTU_E2E_DESKTOP_ENTRIES;
  if (entries) {
    const entry = `${entries}/${name}.desktop`;
    check(fs.existsSync(entry), `the launcher requests name ${name}.desktop, which is not in ${entries}`);
  }
  const resourceDir = process.env.KESTU_E2E_RESOURCE_DIR;
  if (resourceDir) {
    const answered = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__KESTU__.path.resourceDir().then((ok) => done({ ok }), (err) => done({ err: String(err) }));`);
    check(answered.ok === resourceDir, `the resource directory is ${JSON.stringify(answered)}, not ${resourceDir}`);
  }
}

const MODES = ['app', 'host', 'refused'];

async function expectRefused(server, binary, browserName) {
  let created;
  try {
    created = await newSession(server, binary, browserName);
  } catch (error) {
    check(error.name === 'SessionNotCreatedError', `New Session failed otherwise than refused: ${error.name}: ${error.message}`);
    return;
  }
  await withLimit(created.driver.quit(), 30000, 'Delete Session').catch(() => {});
  fail('a program without automation gave the driver a session');
}

async function main() {
  const [server, driverPid, binary, browserName, version, mode, bundle = 'appimage'] = process.argv.slice(2);
  if (!server || !/^\d+$/.test(driverPid || '') || !binary || !browserName || !version || !MODES.includes(mode))
    fail('usage: drive.js <driver url> <driver pid> <binary> <name> <version> app|host|refused');
  if (mode === 'refused') return expectRefused(server, binary, browserName);
  const { driver, session } = await newSession(server, binary, browserName);
  try {
    const name = session.getCapability('browserName');
    check(name === browserName, `the session names the browser "${name}"`);
    // WebKit leaves out a micro version of 0.
    const reported = session.getCapability('browserVersion');
    check(reported === version || reported === version.replace(/\.0$/, ''), `the session names version "${reported}"`);
    await (mode === 'host' ? driveHost(driver) : driveApp(driver, bundle));
    if (mode === 'app') await closeWindow(driver, driverPid);
  } catch (error) {
    await withLimit(driver.quit(), 30000, 'Delete Session').catch(() => {});
    throw error;
  }
  await withLimit(driver.quit(), 30000, 'Delete Session');
}

main().then(
  () => console.log('PASS'),
  (error) => {
    console.log(`FAIL: ${error.verdict ? error.message : error.stack || error}`);
    process.exit(1);
  },
);
