// Drives the Web Drop page in Debian's chromium against `lan_bench webdrop` on 127.0.0.1.
// Run by CTest with LAN_BENCH set to the lan_bench program.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const LAN_BENCH = process.env.LAN_BENCH;
const CONNECTION_LOST = "连接已断开：网页快传可能已停止或网络已断开。请让对方重新开启网页快传并分享新链接后重试。 / Connection lost: this Web Drop may have stopped or the network disconnected. Ask the other device to restart Web Drop and share the new link, then retry.";
const MARKUP_ALIAS = `<b>Desk</b> & "Co" 'x'`;
const MARKUP_NAME = `<img src=x onerror="window.injected=1">.txt`;

let work;
let browser;

// Starts `lan_bench webdrop` and waits for the line that gives its link.
async function startServer(args) {
  const child = spawn(LAN_BENCH, ["webdrop", "--port", "0", ...args], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const [line] = await Promise.race([
    once(lines, "line"),
    once(child, "exit").then(([code]) => { throw new Error(`lan_bench webdrop exited with ${code}`); }),
  ]);
  const { url } = JSON.parse(line);
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/d\/[A-Za-z0-9_-]{12}$/);
  return { child, url };
}

async function stopServer(server) {
  if (server.child.exitCode !== null) return;
  server.child.kill("SIGTERM");
  const [code] = await once(server.child, "exit");
  assert.equal(code, 0);
}

// A new page whose PIN prompts are answered from `answers` in turn (null cancels); returns the prompts seen.
async function openPage(url, answers = []) {
  const page = await browser.newPage();
  const prompts = [];
  page.on("dialog", async (dialog) => {
    prompts.push(dialog.message());
    const answer = answers.shift();
    if (answer === null || answer === undefined) await dialog.dismiss();
    else await dialog.accept(answer);
  });
  await page.goto(url);
  return { page, prompts };
}

const errorText = (page) => page.locator("#error").textContent();

before(async () => {
  assert.ok(LAN_BENCH, "LAN_BENCH names the lan_bench program");
  work = await mkdtemp(join(tmpdir(), "web-drop-browser-"));
  browser = await chromium.launchPersistentContext(join(work, "profile"), {
    executablePath: "/usr/bin/chromium",
    headless: true,
    acceptDownloads: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

describe("send to browser", () => {
  let server;
  const content = Buffer.from("hello from the desk\n".repeat(500));

  before(async () => {
    const staged = join(work, "staged");
    await mkdir(staged);
    await writeFile(join(staged, "report.txt"), content);
    await writeFile(join(staged, MARKUP_NAME), "x");
    server = await startServer(["--save", join(work, "unused"), "--mode", "send", "--pin", "4321",
      "--alias", MARKUP_ALIAS, join(staged, "report.txt"), join(staged, MARKUP_NAME)]);
  });
  after(() => stopServer(server));

  test("asks for the PIN until it is right, then lists and downloads the items", async () => {
    const { page, prompts } = await openPage(server.url, ["0000", "4321"]);
    const rows = page.locator(".row");
    await rows.first().waitFor();
    assert.deepEqual(prompts, ["输入 PIN / Enter PIN", "输入 PIN / Enter PIN"]);
    assert.equal(await rows.count(), 2);
    assert.equal(await rows.nth(0).locator(".name").textContent(), "report.txt");
    assert.equal(await rows.nth(0).locator(".meta").textContent(), "9.8 KB");

    const link = rows.nth(0).locator("a.download");
    assert.match(await link.getAttribute("href"), /\/file\/[^?]+\?pin=4321$/);
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    assert.equal(download.suggestedFilename(), "report.txt");
    assert.deepEqual(await readFile(await download.path()), content);
    await page.close();
  });

  test("shows an alias and a file name full of markup as plain text", async () => {
    const { page } = await openPage(server.url, ["4321"]);
    await page.locator(".row").first().waitFor();
    assert.equal(await page.locator("#heading").textContent(), `来自「${MARKUP_ALIAS}」的文件`);
    assert.equal(await page.title(), `来自「${MARKUP_ALIAS}」的文件 · ZelvanOndrix`);
    assert.equal(await page.locator(".row").nth(1).locator(".name").textContent(), MARKUP_NAME);
    assert.equal(await page.locator("img, b").count(), 0);
    assert.equal(await page.evaluate(() => window.injected), undefined);
    await page.close();
  });

  test("cancelling the PIN prompt stops asking and shows the error box", async () => {
    const { page, prompts } = await openPage(server.url, [null]);
    await page.locator("#error").waitFor({ state: "visible" });
    assert.equal(await errorText(page), CONNECTION_LOST);
    assert.equal(prompts.length, 1);
    assert.equal(await page.locator(".row").count(), 0);
    await page.close();
  });
});

// Browsers send header values as Latin-1 at most and refuse anything beyond it.
describe("a PIN beyond ASCII", () => {
  const PIN = "密码 café";
  let sending;
  let receiving;
  let save;

  before(async () => {
    const staged = join(work, "staged-pin");
    await mkdir(staged);
    await writeFile(join(staged, "notes.txt"), "pinned");
    save = join(work, "inbox-pin");
    sending = await startServer(["--save", join(work, "unused"), "--mode", "send", "--pin", PIN,
      join(staged, "notes.txt")]);
    receiving = await startServer(["--save", save, "--mode", "receive", "--pin", PIN]);
  });
  after(async () => {
    await stopServer(sending);
    await stopServer(receiving);
  });

  test("lets the visitor list and download", async () => {
    const { page, prompts } = await openPage(sending.url, [PIN]);
    const row = page.locator(".row").first();
    await row.waitFor();
    assert.equal(prompts.length, 1);
    const [download] = await Promise.all([page.waitForEvent("download"), row.locator("a.download").click()]);
    assert.equal(await readFile(await download.path(), "utf8"), "pinned");
    await page.close();
  });

  test("lets the visitor upload a file and a text", async () => {
    const { page } = await openPage(receiving.url, [PIN]);
    await page.locator("#drop-zone").waitFor();
    await page.setInputFiles("#chooser", [{ name: "a.txt", mimeType: "text/plain", buffer: Buffer.from("a") }]);
    await page.locator("#toast", { hasText: "发送完成 / Sent" }).waitFor();
    await page.fill("#text-box", "with a PIN");
    await page.click("#send-text");
    await page.locator("#log li", { hasText: "文本 / Text" }).waitFor();
    assert.equal(await readFile(join(save, "a.txt"), "utf8"), "a");
    assert.equal(await readFile(join(save, "message.txt"), "utf8"), "with a PIN");
    await page.close();
  });
});

describe("receive from browser", () => {
  let server;
  let save;

  before(async () => {
    save = join(work, "inbox");
    server = await startServer(["--save", save, "--mode", "receive", "--alias", "Desk"]);
  });
  after(() => stopServer(server));

  test("uploads chosen files one after the other and a text", async () => {
    const { page, prompts } = await openPage(server.url);
    await page.locator("#drop-zone").waitFor();
    assert.deepEqual(prompts, []);
    assert.equal(await page.locator("#heading").textContent(), "发送到「Desk」");

    const first = Buffer.alloc(300 * 1024, 7);
    await page.setInputFiles("#chooser", [
      { name: "photo 1.jpg", mimeType: "image/jpeg", buffer: first },
      { name: "笔记.txt", mimeType: "text/plain", buffer: Buffer.from("中文内容") },
    ]);
    await page.locator("#toast", { hasText: "发送完成 / Sent" }).waitFor();
    assert.deepEqual(await page.locator("#log li").allTextContents(), ["✓ 笔记.txt 12 B", "✓ photo 1.jpg 300.0 KB"]);
    assert.deepEqual(await readFile(join(save, "photo 1.jpg")), first);
    assert.equal(await readFile(join(save, "笔记.txt"), "utf8"), "中文内容");

    await page.fill("#text-box", "hi there");
    await page.click("#send-text");
    await page.locator("#log li", { hasText: "文本 / Text" }).waitFor();
    assert.equal(await page.locator("#text-box").inputValue(), "");
    assert.equal(await readFile(join(save, "message.txt"), "utf8"), "hi there");
    assert.equal(await page.locator("#error").isHidden(), true);
    await page.close();
  });

  test("stops at the first refused file of a set", async () => {
    const { page } = await openPage(server.url);
    await page.locator("#drop-zone").waitFor();
    await page.setInputFiles("#chooser", [
      { name: "first.txt", mimeType: "text/plain", buffer: Buffer.from("1") },
      { name: "CON.txt", mimeType: "text/plain", buffer: Buffer.from("2") },
      { name: "third.txt", mimeType: "text/plain", buffer: Buffer.from("3") },
    ]);
    await page.locator("#toast", { hasText: "发送失败 / Send failed" }).waitFor();
    assert.equal(await errorText(page), CONNECTION_LOST);
    assert.deepEqual(await page.locator("#log li").allTextContents(), ["✓ first.txt 1 B"]);
    const names = await readdir(save);
    assert.ok(names.includes("first.txt"));
    assert.ok(!names.includes("third.txt"));

    await page.click("#send-text");
    await page.locator("#toast", { hasText: "发送失败 / Send failed" }).waitFor();
    await page.close();
  });

  test("shows the error box once the server has stopped", async () => {
    const { page } = await openPage(server.url);
    await page.locator("#drop-zone").waitFor();
    await stopServer(server);
    await page.locator("#error").waitFor({ state: "visible", timeout: 30_000 });
    assert.equal(await errorText(page), CONNECTION_LOST);
    assert.equal(await page.locator("#drop-zone").count(), 1);
    await page.close();
  });
});
