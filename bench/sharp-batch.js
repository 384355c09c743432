// sharp doing one benchmark task over many files, `workers` at a time.
// node sharp-batch.js TASK OUTDIR WORKERS FILE...   (TASK: jpeg | webp | avif)
const path = require('path');
const sharp = require('sharp');

const [task, outDir, workersText, ...files] = process.argv.slice(2);
const workers = Number(workersText);

function job(file) {
  const base = path.join(outDir, path.basename(file, path.extname(file)));
  const image = sharp(file).rotate();
  switch (task) {
    case 'jpeg':
      return image.resize(1920, 1920, { fit: 'inside', kernel: 'lanczos3' }).jpeg({ quality: 82 }).toFile(base + '.jpg');
    case 'webp':
      return image.resize(1920, 1920, { fit: 'inside', kernel: 'lanczos3' }).webp({ quality: 80 }).toFile(base + '.webp');
    case 'avif':
      return image.avif({ quality: 60 }).toFile(base + '.avif');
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
