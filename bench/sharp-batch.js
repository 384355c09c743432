// sharp doing one benchmark task over many files, `workers` at a time, with plumo-cli's encoder
// settings: JPEG q82 (optimised Huffman tables), WebP q80 (effort 4, as cwebp's default), AVIF
// q60 at effort 2 with 4:2:0 chroma, each fit inside 1920 with Lanczos 3.
// node sharp-batch.js TASK OUTDIR WORKERS FILE...   (TASK: jpeg | webp | avif)
// Give it UV_THREADPOOL_SIZE=WORKERS, or libuv runs only 4 at a time.
const path = require('path');
const sharp = require('sharp');

const [task, outDir, workersText, ...files] = process.argv.slice(2);
const workers = Number(workersText);

function job(file) {
  const base = path.join(outDir, path.basename(file, path.extname(file)));
  const image = sharp(file).rotate().resize(1920, 1920, { fit: 'inside', kernel: 'lanczos3' });
  switch (task) {
    case 'jpeg':
      return image.jpeg({ quality: 82, optimiseCoding: true }).toFile(base + '.jpg');
    case 'webp':
      return image.webp({ quality: 80, effort: 4 }).toFile(base + '.webp');
    case 'avif':
      return image.avif({ quality: 60, effort: 2, chromaSubsampling: '4:2:0' }).toFile(base + '.avif');
    default:
      throw new Error('unknown task ' + task);
  }
}

async function main() {
  const queue = files.slice();
  const lane = async () => {
    while (queue.length) await job(queue.shift());
  };
  await Promise.all(Array.from({ length: workers }, lane));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
