/* Start-up from fork to the first prompt, beside fork to exit of /bin/true, in one process so
   that neither pays for a script's own start: each run alternates the two; the medians and
   the least of each are printed in microseconds. (bench/start_up.py builds and runs it.)

   start_timer RUNS PROMPT EDITOR [ARGS...] */
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

/* The editor started on a socketpair (SCRIVO_COM1=fd:N) until its prompt has arrived. */
static double editor_run(char** argv, const char* prompt) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) exit(1);
  char link[32];
  snprintf(link, sizeof link, "fd:%d", sv[1]);
  setenv("SCRIVO_COM1", link, 1);
  const double start = now_us();
  const pid_t pid = fork();
  if (pid == 0) {
    close(sv[0]);
    execv(argv[0], argv);
    _exit(127);
  }
  close(sv[1]);
  char got[4096];
  size_t n = 0;
  for (;;) {
    struct pollfd p = {sv[0], POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) exit(2);
    const ssize_t r = read(sv[0], got + n, sizeof got - 1 - n);
    if (r <= 0) exit(3);
    n += (size_t)r;
    got[n] = '\0';
    if (memmem(got, n, prompt, strlen(prompt))) break;
    if (n == sizeof got - 1) n = 0;
  }
  const double took = now_us() - start;
  close(sv[0]);  /* the caller hangs up: the editor ends */
  waitpid(pid, NULL, 0);
  return took;
}

static double true_run(void) {
  const double start = now_us();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/true", "true", (char*)NULL);
    _exit(127);
  }
  waitpid(pid, NULL, 0);
  return now_us() - start;
}

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  const int runs = atoi(argv[1]);
  double* editor = calloc((size_t)runs, sizeof *editor);
  double* truth = calloc((size_t)runs, sizeof *truth);
  for (int i = 0; i < runs; ++i) {
    editor[i] = editor_run(argv + 3, argv[2]);
    truth[i] = true_run();
  }
  qsort(editor, (size_t)runs, sizeof *editor, by_value);
  qsort(truth, (size_t)runs, sizeof *truth, by_value);
  printf("%.1f %.1f %.1f %.1f\n", editor[runs / 2], truth[runs / 2], editor[0], truth[0]);
  return 0;
}
