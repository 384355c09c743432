/* The command line's batch pipeline done in one process with libvips alone: decode with
 * shrink-on-load, Lanczos to fit 1920, then the encoder with plumo-cli's settings (JPEG q82 with
 * optimized Huffman tables, WebP q80, AVIF q60 at effort 2); WORKERS threads take the next file
 * in turn, each pipeline with VIPS_CONCURRENCY threads. The bound plumo-cli is measured against.
 * Task webp-cwebp is plumo-cli's own WebP pipeline without its worker processes: the pixels
 * handed over as an uncompressed PNG, then cwebp with plumo-cli's arguments (CWEBP: its path).
 *   vips-loop TASK WORKERS OUTDIR FILE...      (TASK: jpeg | webp | webp-cwebp | avif)
 */
#include <vips/vips.h>

#include <pthread.h>
#include <spawn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static char** files;
static int count;
static const char* outDir;
static const char* task;
static atomic_int next;
static atomic_int failures;

/* The hand-over plumo-cli makes: PNG without compression or filter, then cwebp on it. */
static int viaCwebp(VipsImage* image, const char* path) {
    char png[4200];
    snprintf(png, sizeof png, "%s.in.png", path);
    if (vips_pngsave(image, png, "compression", 0, "filter", VIPS_FOREIGN_PNG_FILTER_NONE, NULL))
        return -1;
    const char* tool = getenv("CWEBP") ? getenv("CWEBP") : "/usr/bin/cwebp";
    char* argv[12];
    int n = 0;
    argv[n++] = (char*)tool;
    argv[n++] = "-quiet";
    argv[n++] = "-q";
    argv[n++] = "80";
    if (vips_concurrency_get() >= 2) argv[n++] = "-mt";
    argv[n++] = "-metadata";
    argv[n++] = "all";
    argv[n++] = png;
    argv[n++] = "-o";
    argv[n++] = (char*)path;
    argv[n] = NULL;
    pid_t pid;
    int status = -1;
    const int spawned = posix_spawn(&pid, tool, NULL, NULL, argv, environ);
    if (spawned == 0) waitpid(pid, &status, 0);
    unlink(png);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        vips_error("vips-loop", "cwebp failed\n");
        return -1;
    }
    return 0;
}

static void* worker(void* unused) {
    (void)unused;
    for (int i; (i = atomic_fetch_add(&next, 1)) < count;) {
        const char* name = strrchr(files[i], '/');
        name = name ? name + 1 : files[i];
        char path[4096];
        const char* ext = strcmp(task, "jpeg") == 0 ? "jpg" : strncmp(task, "webp", 4) == 0 ? "webp" : task;
        snprintf(path, sizeof path, "%s/%.*s.%s", outDir, (int)(strrchr(name, '.') ? strrchr(name, '.') - name : (long)strlen(name)), name, ext);
        VipsImage* out = NULL;
        int saved = -1;
        if (vips_thumbnail(files[i], &out, 1920, "height", 1920, NULL) == 0) {
            if (strcmp(task, "webp") == 0)
                saved = vips_webpsave(out, path, "Q", 80, NULL);
            else if (strcmp(task, "webp-cwebp") == 0)
                saved = viaCwebp(out, path);
            else if (strcmp(task, "avif") == 0)
                saved = vips_heifsave(out, path, "Q", 60, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "effort", 2, NULL);
            else
                saved = vips_jpegsave(out, path, "Q", 82, "optimize_coding", TRUE, NULL);
        }
        if (saved != 0) {
            atomic_fetch_add(&failures, 1);
            fprintf(stderr, "%s: %s", files[i], vips_error_buffer());
            vips_error_clear();
        }
        if (out) g_object_unref(out);
        vips_thread_shutdown();
    }
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 5 || VIPS_INIT(argv[0]) != 0) return 2;
    task = argv[1];
    const int workers = atoi(argv[2]);
    outDir = argv[3];
    files = argv + 4;
    count = argc - 4;
    pthread_t threads[256];
    const int n = workers < 1 ? 1 : workers > 256 ? 256 : workers;
    for (int t = 0; t < n; ++t) pthread_create(&threads[t], NULL, worker, NULL);
    for (int t = 0; t < n; ++t) pthread_join(threads[t], NULL);
    vips_shutdown();
    return failures ? 1 : 0;
}
