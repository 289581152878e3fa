/* Loaded into tessal and its server with LD_PRELOAD by the tests: stands in
 * for a reading library that a hostile document has broken into. When the
 * reader asks libgsf for the document's properties, it first makes the call
 * that TESSAL_TEST_FORBIDDEN_CALL names ("open:PATH" opens PATH for writing,
 * "socket" opens a network socket), then goes on as libgsf would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

void *gsf_doc_meta_data_new(void)
{
    const char *what = getenv("TESSAL_TEST_FORBIDDEN_CALL");
    if (what && strncmp(what, "open:", 5) == 0) {
        int fd = open(what + 5, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
    } else if (what && strcmp(what, "socket") == 0) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0)
            close(fd);
    }
    void *(*real)(void) = (void *(*)(void))dlsym(RTLD_NEXT, "gsf_doc_meta_data_new");
    return real ? real() : NULL;
}
