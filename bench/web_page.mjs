// The WebAssembly tick in headless Chromium: the page (the program on the web driver) runs
// unpaced, and the page's own clock (performance.now() around each pass
// of the main loop: the tick and the picture put on the canvas) times frames 451 to 550. Their
// mean goes out as Google Benchmark JSON, rows web/tick/WxH/500, for bench/report.py to set
// against the native one-thread tick of the same run (a mean too). The page's clock counts in
// steps of 0.1 ms; the mean of 100 passes is finer than that.
// Usage: node bench/web_page.mjs PAGE_FOLDER OUT_JSON
import fs from 'node:fs';

import {launch, serve} from '../tests/web/chromium.mjs';

const [pageFolder, out] = process.argv.slice(2);
const sizes = [[512, 512], [1920, 1080]];
const first = 451, last = 550;

const server = await serve(pageFolder);
const browser = await launch();
const benchmarks = [];
try {
  for (const [width, height] of sizes) {
    const tab = await browser.page(width, height);
    await tab.open(`${server.url}?size=${width}x${height}&frames=${last}&unpaced`);
    await tab.until('window.OrbwickPage && OrbwickPage.stopped', 600);
    const times = (await tab.evaluate('OrbwickPage.passTimes')).slice(first - 1, last);
    const mean = times.reduce((sum, t) => sum + t, 0) / times.length;
    const median = [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
    const name = `web/tick/${width}x${height}/500`;
    benchmarks.push({name, run_name: name, run_type: 'iteration', iterations: times.length,
                     real_time: mean * 1e6, cpu_time: mean * 1e6, time_unit: 'ns'});
    console.error(`web page: ${name}: mean pass ${mean.toFixed(3)} ms, median ` +
                  `${median.toFixed(1)} ms, of ${times.length}`);
  }
} finally {
  await browser.close();
  await server.close();
}
fs.writeFileSync(out, JSON.stringify({context: {executable: 'chromium'}, benchmarks}, null, 2));
