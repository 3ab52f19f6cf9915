// Drives Debian's firefox-esr for the page's tests, through WebDriver BiDi with
// puppeteer-core (package.json pins it; tools/web/env.sh installs it into a cached folder
// whose node_modules is KELMO_PUPPETEER). It uses /usr/bin/firefox-esr, headless, and
// downloads no browser. Run it without DISPLAY.
//
//   KELMO_PUPPETEER=DIR/node_modules node bridge.js
//
// One command a line on standard input, one answer a line on standard output, both JSON:
//   {"cmd": "viewport", "width": W, "height": H}   the page's viewport, in CSS px at 1x
//   {"cmd": "goto", "url": URL}
//   {"cmd": "eval", "expression": JS}               its value (JSON), awaited if a promise
//   {"cmd": "key", "key": "ArrowDown", "down": true} a key pressed or released
//   {"cmd": "screenshot"}                           the viewport as PNG, base64
//   {"cmd": "quit"}
// answered by {"value": ...} or {"error": "what failed"}.
'use strict';

const path = require('path');
const readline = require('readline');

const modules = process.env.KELMO_PUPPETEER;
if (!modules) {
  process.stderr.write('bridge: KELMO_PUPPETEER names no node_modules folder\n');
  process.exit(2);
}
const puppeteer = require(path.join(modules, 'puppeteer-core'));

let browser = null;
let page = null;

async function start() {
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
  });
  page = (await browser.pages())[0] || (await browser.newPage());
}

async function run(command) {
  switch (command.cmd) {
    case 'viewport':
      await page.setViewport({ width: command.width, height: command.height, deviceScaleFactor: 1 });
      return null;
    case 'goto':
      await page.goto(command.url, { waitUntil: 'load' });
      return null;
    case 'eval':
      return await page.evaluate(command.expression);
    case 'key':
      if (command.down) await page.keyboard.down(command.key);
      else await page.keyboard.up(command.key);
      return null;
    case 'screenshot':
      return await page.screenshot({ encoding: 'base64', type: 'png' });
    case 'quit':
      await browser.close();
      return null;
    default:
      throw new Error('no such command: ' + command.cmd);
  }
}

async function main() {
  await start();
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    let answer;
    let command = {};
    try {
      command = JSON.parse(line);
      answer = { value: await run(command) };
    } catch (error) {
      answer = { error: String(error && error.message || error) };
    }
    if (answer.error === undefined && answer.value === undefined) answer = { value: null };
    process.stdout.write(JSON.stringify(answer) + '\n');
    if (command.cmd === 'quit') break;
  }
  if (browser && browser.connected) await browser.close();
}

main().catch(function (error) {
  process.stderr.write('bridge: ' + (error && error.stack || error) + '\n');
  if (browser) browser.close().catch(function () {});
  process.exit(1);
});
