/* The command line's batch pipeline done in one process with libvips alone: decode with
 * shrink-on-load, Lanczos to fit 1920, JPEG at quality 82; WORKERS threads take the next file
 * in turn. The bound plumo-cli is measured against.
 *   vips-loop WORKERS OUTDIR FILE...
 */
#include <vips/vips.h>

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char** files;
static int count;
static const char* outDir;
static atomic_int next;
static atomic_int failures;

static void* worker(void* unused) {
    (void)unused;
    for (int i; (i = atomic_fetch_add(&next, 1)) < count;) {
        const char* name = strrchr(files[i], '/');
        name = name ? name + 1 : files[i];
        char path[4096];
        snprintf(path, sizeof path, "%s/%.*s.jpg", outDir, (int)(strrchr(name, '.') ? strrchr(name, '.') - name : (long)strlen(name)), name);
        VipsImage* out = NULL;
        if (vips_thumbnail(files[i], &out, 1920, "height", 1920, NULL) != 0 ||
            vips_jpegsave(out, path, "Q", 82, NULL) != 0) {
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
    if (argc < 4 || VIPS_INIT(argv[0]) != 0) return 2;
    const int workers = atoi(argv[1]);
    outDir = argv[2];
    files = argv + 3;
    count = argc - 3;
    pthread_t threads[256];
    const int n = workers < 1 ? 1 : workers > 256 ? 256 : workers;
    for (int t = 0; t < n; ++t) pthread_create(&threads[t], NULL, worker, NULL);
    for (int t = 0; t < n; ++t) pthread_join(threads[t], NULL);
    vips_shutdown();
    return failures ? 1 : 0;
}
