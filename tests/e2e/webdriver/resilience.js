'use strict';
// The real client through WebKitWebDriver while its service goes away and its web process is
// killed; the service (tools/https_server.py) is started and stopped from here.
//   node resilience.js <driver url> <driver pid> <client wrapper> <same, new home> <work dir> <port> <good certs> <bad certs> <service dir>
// The last line is PASS, or FAIL: <reason> with a non-zero status.
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Builder, By } = require('selenium-webdriver');

const [server, driverPid, binary, freshBinary, work, port, goodCerts, badCerts, serviceDir] = process.argv.slice(2);
const chatUrl = `https://127.0.0.1:${port}/chat.html`;
const requestsLog = path.join(work, 'requests.log');
// Limits that only turn what never comes into a named failure, far above any machine's time.
const LIMIT_MS = 90000;

function fail(reason) {
  const error = new Error(reason);
  error.verdict = true;
  throw error;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Asks `probe` until it answers something other than false, 0, null or undefined; `seen` notes what
// it saw last, for the failure.
async function until(what, probe) {
  const end = Date.now() + LIMIT_MS;
  const seen = { last: undefined };
  while (Date.now() < end) {
    try {
      const answer = await probe(seen);
      if (answer !== false && answer !== undefined && answer !== null && answer !== 0) return answer;
    } catch (e) {
      seen.last = e.message;
    }
    await sleep(200);
  }
  fail(`${what} never happened (last seen: ${seen.last})`);
}

let service = null;
function startService(certs) {
  service = spawn('python3', [path.join(__dirname, '..', 'tools', 'https_server.py'), '--dir', serviceDir,
    '--port', port, '--cert', path.join(certs, 'cert.pem'), '--key', path.join(certs, 'key.pem'),
    '--log', requestsLog, '--report', path.join(work, 'report.json')], { stdio: 'ignore' });
}
async function stopService() {
  if (!service) return;
  // A promise nothing can settle would let node end quietly, with no verdict.
  if (service.exitCode !== null || service.signalCode !== null) {
    service = null;
    return;
  }
  const gone = new Promise((r) => service.once('exit', r));
  service.kill();
  await gone;
  service = null;
}

// The port is fixed at build time; a service that cannot have it ends at once.
async function serviceListening() {
  const net = require('net');
  await until('the service listening', async (seen) => {
    if (service.exitCode !== null) fail(`the service ended at once (is port ${port} taken?)`);
    return new Promise((resolve) => {
      const socket = net.connect(Number(port), '127.0.0.1', () => {
        socket.destroy();
        resolve(true);
      });
      socket.on('error', (e) => {
        seen.last = e.message;
        resolve(false);
      });
    });
  });
}

const requests = () => (fs.existsSync(requestsLog) ? fs.readFileSync(requestsLog, 'utf8').split('\n') : []);
// The chat page reports every load it makes (a reload may take the page itself from the cache).
const chatLoads = () => requests().filter((l) => l === 'POST /report').length;

// Process names are cut to 15 characters, so the program is told by its command line.
function children(pid, program) {
  let pids;
  try {
    pids = execFileSync('pgrep', ['-P', String(pid)]).toString().trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
  if (!program) return pids;
  return pids.filter((p) => {
    try {
      return path.basename(fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0]) === program;
    } catch {
      return false;
    }
  });
}
// The client is the driver's child; its page runs in a web process the client started.
const webProcesses = () => children(driverPid).flatMap((client) => children(client, 'WebKitWebProcess'));

async function newSession(program = binary) {
  const driver = new Builder().usingServer(server)
    .withCapabilities({ browserName: 'Tovra', 'webkitgtk:browserOptions': { binary: program, args: [] } }).build();
  driver.catch(() => {});
  await driver.getSession();
  return driver;
}

async function offlinePage(driver, reason) {
  return until(`the offline page for "${reason}"`, async (seen) => {
    let current = await driver.getCurrentUrl();
    if (!current) {
      // After its web process ended, the driver finds the page again through the window.
      const handles = await driver.getAllWindowHandles();
      seen.last = `no URL; windows ${handles}`;
      if (handles.length) await driver.switchTo().window(handles[0]);
      current = await driver.getCurrentUrl();
      if (!current) return false;
    }
    const url = new URL(current);
    seen.last = `${url}`;
    if (url.protocol !== 'kestu:' || url.pathname !== '/offline.html' || url.searchParams.get('reason') !== reason)
      return false;
    return {
      url,
      title: await driver.findElement(By.id('title')).getText(),
      what: await driver.findElement(By.id('what')).getText(),
      detail: await driver.findElement(By.id('detail')).getText(),
      next: await driver.findElement(By.id('next')).getText(),
      retry: await driver.findElement(By.id('retry')).isDisplayed(),
    };
  });
}

async function killWebProcess(loadsBefore) {
  const pids = await until('a web process of the client', async () => webProcesses().length && webProcesses());
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

async function main() {
  // 1. The service is not there: the offline page says so and counts down to its next try.
  let driver = await newSession();
  let page = await offlinePage(driver, 'network');
  if (page.title !== 'Tovra is offline') fail(`offline page title: ${page.title}`);
  if (!/cannot be reached/.test(page.what)) fail(`offline page text: ${page.what}`);
  if (!page.retry) fail('the offline page shows no Retry button');
  if (page.url.searchParams.get('url') !== chatUrl) fail(`the offline page goes back to ${page.url}`);
  console.log(`offline: ${page.title} / ${page.detail} / ${page.next}`);

  // 1b. Another page of the client's own opened over the offline page is where the user went:
  // no try takes them from it. The wait is the pending try's delay and a margin; a try would
  // also show in the client's log as one more failed load.
  const clientLog = () => fs.readFileSync(path.join(work, 'client.log'), 'utf8');
  const failedLoads = () => clientLog().split('\n').filter((l) => /could not be shown/.test(l)).length;
  const localPage = 'kestu://localhost/styles.css';
  const pending = Number(new URL(await driver.getCurrentUrl()).searchParams.get('next'));
  if (!(pending > 0)) fail(`the offline page names no pending try: ${await driver.getCurrentUrl()}`);
  await driver.get(localPage);
  const failedBefore = failedLoads();
  await sleep((pending + 3) * 1000);
  const stayed = await driver.getCurrentUrl();
  if (stayed !== localPage) fail(`a try took the user from ${localPage} to ${stayed}`);
  if (failedLoads() !== failedBefore) fail(`the chat page was tried while ${localPage} was shown`);
  // Going to the chat page again fails again, and the tries start over from there.
  await driver.get(chatUrl).catch(() => {});
  page = await offlinePage(driver, 'network');
  console.log(`stayed on ${localPage} for ${pending + 3} s`);

  // 2. The service comes up: the chat page comes back with no click.
  startService(goodCerts);
  await serviceListening();
  const showsChat = async (seen) => (seen.last = await driver.getCurrentUrl()) === chatUrl;
  await until('the chat page after the service started', showsChat);
  await until('the service seeing the chat page', async () => chatLoads() >= 1);
  console.log('back online by itself');

  // 3. The web process killed: the chat page is loaded again in a new one.
  let loads = chatLoads();
  let killed = await killWebProcess();
  await until('the chat page loaded again after the web process was killed', async () => chatLoads() > loads);
  const reported = () => JSON.parse(fs.readFileSync(path.join(work, 'report.json'), 'utf8')).url;
  if (reported() !== chatUrl) fail(`the page reloaded is ${reported()}`);
  console.log(`reloaded after killing ${killed.join(' ')}`);

  // 4. Two more kills within the minute: the third end stops the reloading, with the reason.
  loads = chatLoads();
  await until('a new web process', async () => webProcesses().some((p) => !killed.includes(p)));
  killed = await killWebProcess();
  await until('the chat page after the second kill', async () => chatLoads() > loads);
  await until('a new web process', async () => webProcesses().some((p) => !killed.includes(p)));
  killed = await killWebProcess();
  // The driver loses the page whose web process ended (its URL reads empty from then on), so
  // the client's own account of what it showed is read instead.
  const stopped = await until('the client giving up reloading after three ends', async (seen) => {
    seen.last = clientLog().split('\n').slice(-3).join(' | ');
    return clientLog().match(/ended 3 times within a minute; the offline page waits for Retry: (.*)/);
  });
  if (!/the web process crashed/.test(stopped[1])) fail(`crash reason: ${stopped[1]}`);
  page = { detail: stopped[1] };
  console.log(`stopped after three ends: ${page.detail}`);
  // A session whose page went with its web process no longer ends the client: the window is
  // closed the way a window manager closes it.
  await driver.quit().catch(() => {});
  execFileSync(process.env.KESTU_E2E_XCLIENT, ['close', 'Tovra']);
  await until('the client ending after its window was closed', async () => children(driverPid).length === 0);

  // 5. A certificate from a CA the client does not trust: the reason is shown, tries go on, the
  // page is never fetched.
  await stopService();
  fs.writeFileSync(requestsLog, '');
  startService(badCerts);
  await serviceListening();
  // A client that has the page in its cache could show it without asking the service at all.
  driver = await newSession(freshBinary);
  page = await offlinePage(driver, 'certificate');
  if (!/not signed by a trusted authority/.test(page.detail)) fail(`certificate reason: ${page.detail}`);
  if (!/not secure/.test(page.title)) fail(`certificate page title: ${page.title}`);
  await until('a second refused handshake (a retry)',
    async () => requests().filter((l) => l.startsWith('TLS-FAIL')).length >= 2);
  if (requests().some((l) => l.startsWith('GET '))) fail(`fetched past a refused certificate: ${requests()}`);
  console.log(`certificate refused: ${page.detail}`);
  await driver.quit();
  await until('the client ending with the session', async () => children(driverPid).length === 0);
  await stopService();
}

main().then(() => console.log('PASS'), async (e) => {
  await stopService().catch(() => {});
  console.log(`FAIL: ${e.verdict ? e.message : e.stack}`);
  process.exit(1);
});
