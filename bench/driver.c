// SPDX-License-Identifier: MIT
/* The benchmark driver. It starts every program the way a client of the
   network does (vfork, execve, wait4), with standard output to /dev/null
   and standard input either /dev/null or a pipe holding a prepared input,
   and measures each start-to-reap twice over: the wall time, and the CPU
   time of the process and everything it waited for (user + system, which
   Linux keeps to the nanosecond). On a loaded machine the wall time takes
   in the waits for a CPU; the CPU time does not, and shows the cost itself.

   Rows that are compared run in alternation (interleaved run by run, or in
   a rotating order round by round), and a ratio is the median of the
   per-round ratios, so a change of load during the run hits both sides of
   a ratio alike. Peak memory is taken in separate untimed runs.

   usage: driver ROOT BIN HELPERS ROUNDS RUNS REQUESTS CHAIN_SHORT [--smoke]
   ROOT holds work/ (the working folder with C:/NetworkSetting.txt), net/
   (the network directory) and in/ (the prepared inputs), as run.sh lays
   them out. It never fails on a figure: it prints what it measured, and
   ends with status 1 only when a program did not run to a clean end.
   With --smoke (a run too short for its figures to mean anything) it
   prints the figures without any verdict: no "met" column, no judgement
   of the reply chain's memory or of the whole chain's time. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_ROUNDS = 64, MAX_INPUT = 60000, MAX_ROWS = 8 };

/* The whole chain to its bound, 1000 server starts, must end well within
   this even on a loaded machine: a chain that slows down step by step
   shows here, and in the ratio of its time per step to a short chain's. */
enum { CHAIN_BOUND_SECONDS = 45 };

struct Row {
    const char* label;
    char* argv[6];
    const char* input; /* file fed through a pipe, or NULL for /dev/null */
    double wall[MAX_ROUNDS];
    double cpu[MAX_ROUNDS];
    long peakKiB;
    int failures;
};

struct Sample {
    double wall;
    double cpu;
};

static int nullFd;
static int rounds;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static char* joinPath(const char* a, const char* b)
{
    char* path = malloc(strlen(a) + strlen(b) + 2);
    sprintf(path, "%s/%s", a, b);
    return path;
}

/* Standard input for one run: the read end of a pipe that already holds
   the whole input (and is closed for writing), or /dev/null. */
static int prepareInput(const char* input)
{
    if (input == NULL)
        return open("/dev/null", O_RDONLY);
    static char buffer[MAX_INPUT];
    int fd = open(input, O_RDONLY);
    if (fd < 0) {
        perror(input);
        exit(1);
    }
    long length = read(fd, buffer, sizeof buffer);
    close(fd);
    if (length < 0 || length == (long)sizeof buffer) {
        fprintf(stderr, "%s: input too long for one pipe\n", input);
        exit(1);
    }
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], buffer, (size_t)length) != length) {
        perror("pipe");
        exit(1);
    }
    close(ends[1]);
    return ends[0];
}

static struct Sample runOnce(struct Row* row)
{
    int in = prepareInput(row->input);
    double start = now();
    pid_t child = vfork();
    if (child == 0) {
        dup2(in, 0);
        dup2(nullFd, 1);
        execve(row->argv[0], row->argv, environ);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(child, &status, 0, &usage) < 0)
        ;
    struct Sample sample;
    sample.wall = now() - start;
    sample.cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    close(in);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        row->failures++;
    return sample;
}

/* The high-water mark of a live process's resident memory, in KiB. */
static long readPeakKiB(pid_t pid)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    long kib = -1;
    if (status == NULL)
        return -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            kib = atol(line + 6);
    fclose(status);
    return kib;
}

/* One untimed run that stops the program just before it ends (traced for
   its exit only) and reads its own peak resident memory. The ru_maxrss
   that wait4 reports would not do: Linux counts in it the memory of the
   process that made the child, as it stood at execve. Servers the program
   starts are not traced and not counted. */
static void measurePeak(struct Row* row)
{
    int in = prepareInput(row->input);
    pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(nullFd, 1);
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execve(row->argv[0], row->argv, environ);
        _exit(127);
    }
    close(in);
    int status;
    int atExec = 1;
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (atExec) {
            ptrace(PTRACE_SETOPTIONS, child, NULL,
                   (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            atExec = 0;
            signal = 0;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            long kib = readPeakKiB(child);
            if (kib > row->peakKiB)
                row->peakKiB = kib;
            signal = 0;
        }
        ptrace(PTRACE_CONT, child, NULL, (void*)(long)signal);
    }
}

static void measurePeaks(struct Row* rows, int count)
{
    for (int k = 0; k < count; k++)
        for (int i = 0; i < (rounds > 1 ? 3 : 1); i++)
            measurePeak(&rows[k]);
}

static int compareDoubles(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double medianOf(double* values, int count)
{
    qsort(values, (size_t)count, sizeof(double), compareDoubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

/* The median over the rounds. */
static double median(const double* values)
{
    double sorted[MAX_ROUNDS];
    memcpy(sorted, values, sizeof(double) * (size_t)rounds);
    return medianOf(sorted, rounds);
}

/* The least disturbed figure: the best over the rounds. */
static double best(const double* values)
{
    double least = values[0];
    for (int r = 1; r < rounds; r++)
        if (values[r] < least)
            least = values[r];
    return least;
}

static double medianRatio(const double* values, const double* base)
{
    double ratios[MAX_ROUNDS];
    for (int r = 0; r < rounds; r++)
        ratios[r] = values[r] / base[r];
    return median(ratios);
}

/* Rows interleaved run by run: RUNS turns per round, each row once a turn
   (the order rotating); a round's figure is the median of its runs, so a
   run that lost its CPU to another job for a while does not count. */
static void runInterleaved(struct Row* rows, int count, int runs)
{
    double* wall = malloc(sizeof(double) * (size_t)(runs * count));
    double* cpu = malloc(sizeof(double) * (size_t)(runs * count));
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < runs; i++)
            for (int k = 0; k < count; k++) {
                int pick = (k + i + r) % count;
                struct Sample sample = runOnce(&rows[pick]);
                wall[pick * runs + i] = sample.wall;
                cpu[pick * runs + i] = sample.cpu;
            }
        for (int k = 0; k < count; k++) {
            rows[k].wall[r] = medianOf(wall + k * runs, runs);
            rows[k].cpu[r] = medianOf(cpu + k * runs, runs);
        }
    }
    free(wall);
    free(cpu);
    measurePeaks(rows, count);
}

/* Rows that are one long run each: once a round, the order rotating. */
static void runRotating(struct Row* rows, int count)
{
    for (int r = 0; r < rounds; r++)
        for (int k = 0; k < count; k++) {
            int pick = (k + r) % count;
            struct Sample sample = runOnce(&rows[pick]);
            rows[pick].wall[r] = sample.wall;
            rows[pick].cpu[r] = sample.cpu;
        }
    measurePeaks(rows, count);
}

static void printLoad(const char* when)
{
    double load[3];
    if (getloadavg(load, 3) == 3)
        printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

/* Whether the figures are judged against their targets: not in a smoke
   run, whose few rounds make any verdict noise. */
static int judging = 1;

static void printHeader(const char* title, const char* unit)
{
    printf("\n%s\n", title);
    if (judging) {
        printf("  %-38s %10s %6s %5s %10s %6s %5s  %-12s %-8s %8s\n", "", "wall", "", "", "CPU",
               "", "", "", "met", "");
        printf("  %-38s %10s %6s %5s %10s %6s %5s  %-12s %-8s %8s\n", "run", unit, "ratio",
               "best", unit, "ratio", "best", "target", "wall/CPU", "peak RSS");
    } else {
        printf("  %-38s %10s %6s %5s %10s %6s %5s  %-12s %8s\n", "", "wall", "", "", "CPU", "",
               "", "", "");
        printf("  %-38s %10s %6s %5s %10s %6s %5s  %-12s %8s\n", "run", unit, "ratio", "best",
               unit, "ratio", "best", "target", "peak RSS");
    }
}

static int failedRows;

/* The peak column, and a note on runs that failed. */
static void printTail(const struct Row* row)
{
    if (row->peakKiB > 0)
        printf(" %4ld KiB", row->peakKiB);
    else
        printf("      n/a"); /* tracing is not allowed here */
    if (row->failures) {
        printf("  (%d runs failed!)", row->failures);
        failedRows++;
    }
    printf("\n");
}

static void printBase(const struct Row* row, double scale)
{
    printf("  %-38s %10.3f %6s %5s %10.3f %6s %5s  %-12s", row->label, median(row->wall) * scale,
           "1", "1", median(row->cpu) * scale, "1", "1", "");
    if (judging)
        printf(" %-8s", "");
    printTail(row);
}

/* A row against its base: the median of the per-round ratios, and the
   ratio of the best rounds. A limit of 0 means no target; the target is
   judged on the medians. */
static void printCompared(const struct Row* row, const struct Row* base, double scale,
                          double limit, const char* target, long peakLimitKiB)
{
    double wallRatio = medianRatio(row->wall, base->wall);
    double cpuRatio = medianRatio(row->cpu, base->cpu);
    char met[16] = "";
    if (row->failures || base->failures) {
        snprintf(met, sizeof met, "-");
    } else if (limit > 0) {
        int peakMet = peakLimitKiB == 0 || (row->peakKiB > 0 && row->peakKiB <= peakLimitKiB);
        snprintf(met, sizeof met, "%s/%s", wallRatio <= limit && peakMet ? "yes" : "NO",
                 cpuRatio <= limit && peakMet ? "yes" : "NO");
    }
    printf("  %-38s %10.3f %6.3f %5.2f %10.3f %6.3f %5.2f  %-12s", row->label,
           median(row->wall) * scale, wallRatio, best(row->wall) / best(base->wall),
           median(row->cpu) * scale, cpuRatio, best(row->cpu) / best(base->cpu), target);
    if (judging)
        printf(" %-8s", met);
    printTail(row);
}

static struct Row makeRow(const char* label, const char* input, char* program, char* a1, char* a2,
                          char* a3)
{
    struct Row row;
    memset(&row, 0, sizeof row);
    row.label = label;
    row.input = input;
    row.argv[0] = program;
    row.argv[1] = a1;
    row.argv[2] = a2;
    row.argv[3] = a3;
    return row;
}

int main(int argc, char** argv)
{
    if (argc < 8) {
        fprintf(stderr,
                "usage: driver ROOT BIN HELPERS ROUNDS RUNS REQUESTS CHAIN_SHORT [--smoke]\n");
        return 2;
    }
    const char* root = argv[1];
    const char* bin = argv[2];
    const char* helpers = argv[3];
    rounds = atoi(argv[4]);
    int runs = atoi(argv[5]);
    char* requests = argv[6];
    long chainShort = atol(argv[7]);
    judging = !(argc > 8 && strcmp(argv[8], "--smoke") == 0);
    if (rounds < 1 || rounds > MAX_ROUNDS || runs < 1 || chainShort < 1) {
        fprintf(stderr, "rounds must be 1 to %d, runs and the short chain at least 1\n",
                MAX_ROUNDS);
        return 2;
    }
    nullFd = open("/dev/null", O_WRONLY);
    char* work = joinPath(root, "work");
    if (chdir(work) != 0) {
        perror(work);
        return 1;
    }
    char* in = joinPath(root, "in");
    char* trivial = joinPath(root, "net/t/t.exe");
    char* morvalo = joinPath(bin, "morvalo");

    printLoad("at start");
    printf("rounds: %d; runs per round for whole programs: %d\n", rounds, runs);
    if (!judging)
        printf("smoke run: the figures are rough and are not judged against their targets\n");
    printf("a round's figure is the median of its runs; times are medians over the rounds,\n"
           "a ratio is the median of the per-round ratios, best is the ratio of the best rounds;\n"
           "CPU is user + system time of the process and all it waited for; peak RSS is the\n"
           "program's own high-water mark (VmHWM at its exit)\n");

    /* 1. Each program's whole run against the empty static C program. */
    struct Row whole[5] = {
        makeRow("empty static C program", NULL, joinPath(helpers, "empty"), NULL, NULL, NULL),
        makeRow("clocker KEY", NULL, joinPath(bin, "clocker"), "KEY", NULL, NULL),
        makeRow("argecho KEY x (input at its end)", NULL, joinPath(bin, "argecho"), "KEY", "x", NULL),
        makeRow("morvalo KEY with /end", joinPath(in, "end.txt"), morvalo, "KEY", NULL, NULL),
        makeRow("runprobe, missing server", joinPath(in, "probe.txt"), joinPath(bin, "runprobe"),
                NULL, NULL, NULL),
    };
    runInterleaved(whole, 5, runs);
    printHeader("Whole run of each program, against the empty static C program", "ms");
    printBase(&whole[0], 1e3);
    for (int k = 1; k < 5; k++)
        printCompared(&whole[k], &whole[0], 1e3, 1.10, "<=1.10, 1MiB", 1024);

    /* 2. Each program's whole run against the kernel's floor, a program
       with no C library whose entry point only ends it. A request through
       the keyed gateway is two starts, go and the server, one started by
       the other; it is held against the floor started by the floor. */
    char* floor = joinPath(helpers, "floor");
    char* gateway = joinPath(bin, "morvalo-go");
    struct Row floors[10] = {
        makeRow("kernel floor (no C library)", NULL, floor, NULL, NULL, NULL),
        makeRow("empty static C program", NULL, joinPath(helpers, "empty"), NULL, NULL, NULL),
        makeRow("clocker KEY", NULL, joinPath(bin, "clocker"), "KEY", NULL, NULL),
        makeRow("argecho KEY x (input at its end)", NULL, joinPath(bin, "argecho"), "KEY", "x", NULL),
        makeRow("go --key KEY", NULL, gateway, "--key", "KEY", NULL),
        makeRow("morvalo KEY with /end", joinPath(in, "end.txt"), morvalo, "KEY", NULL, NULL),
        makeRow("runprobe, missing server", joinPath(in, "probe.txt"), joinPath(bin, "runprobe"),
                NULL, NULL, NULL),
        makeRow("morvalo-netsetup --version", NULL, joinPath(bin, "morvalo-netsetup"), "--version",
                NULL, NULL),
        makeRow("floor starting the floor (two starts)", NULL, floor, floor, NULL, NULL),
        makeRow("go --key KEY clocker (two starts)", NULL, gateway, "--key", "KEY", "clocker"),
    };
    enum { FLOOR_ROWS = 10, TWO_FLOORS_ROW = FLOOR_ROWS - 2, GATEWAY_ROW = FLOOR_ROWS - 1 };
    runInterleaved(floors, FLOOR_ROWS, runs);
    printHeader("Whole run of each program, against the kernel's floor", "ms");
    printBase(&floors[0], 1e3);
    printCompared(&floors[1], &floors[0], 1e3, 0, "(reference)", 0);
    for (int k = 2; k < TWO_FLOORS_ROW; k++)
        printCompared(&floors[k], &floors[0], 1e3, 1.5, "<=1.5, 512K", 512);
    printCompared(&floors[TWO_FLOORS_ROW], &floors[0], 1e3, 0, "(reference)", 0);
    printCompared(&floors[GATEWAY_ROW], &floors[TWO_FLOORS_ROW], 1e3, 1.5, "<=1.5 of two", 512);

    /* 3. The browser's cost per request against the bare launch loops. */
    int haveDash = access("/usr/bin/dash", X_OK) == 0;
    struct Row launches[4] = {
        makeRow("bare vfork+execve+waitpid loop", NULL, joinPath(helpers, "vforkloop"), trivial,
                requests, NULL),
        makeRow("morvalo KEY, request lines piped in", joinPath(in, "requests.txt"), morvalo,
                "KEY", NULL, NULL),
        makeRow("posix_spawn+waitpid loop", NULL, joinPath(helpers, "spawnloop"), trivial,
                requests, NULL),
        makeRow("dash running the commands from a file", NULL, "/usr/bin/dash",
                joinPath(in, "requests.sh"), NULL, NULL),
    };
    runRotating(launches, haveDash ? 4 : 3);
    char title[160];
    snprintf(title, sizeof title,
             "%s request lines for a trivial server (the empty static C program as t/t.exe)",
             requests);
    printHeader(title, "ms");
    printBase(&launches[0], 1e3);
    printCompared(&launches[1], &launches[0], 1e3, 1.05, "<=1.05", 0);
    printCompared(&launches[2], &launches[0], 1e3, 0, "(reference)", 0);
    if (haveDash) {
        printCompared(&launches[3], &launches[0], 1e3, 0, "(reference)", 0);
        struct Row against = launches[1];
        against.label = "morvalo against dash";
        against.failures = 0; /* counted once above */
        printCompared(&against, &launches[3], 1e3, 1.0, "<=1", 0);
    } else {
        printf("  %-38s skipped: /usr/bin/dash is not installed\n", launches[3].label);
    }

    /* 4. Reply chains: a short one that ends itself, one stopped by the
       chain bound. The time per step stays the same, memory stays flat. */
    char shortLabel[64];
    snprintf(shortLabel, sizeof shortLabel, "reply chain of %ld steps", chainShort);
    struct Row chains[2] = {
        makeRow(shortLabel, joinPath(in, "chain-short.txt"), morvalo, "KEY", NULL, NULL),
        makeRow("reply chain of 1000 steps (the bound)", joinPath(in, "chain-bound.txt"), morvalo,
                "KEY", NULL, NULL),
    };
    runRotating(chains, 2);
    for (int r = 0; r < rounds; r++) {
        chains[0].wall[r] /= (double)chainShort;
        chains[0].cpu[r] /= (double)chainShort;
        chains[1].wall[r] /= 1000.0;
        chains[1].cpu[r] /= 1000.0;
    }
    printHeader("Reply chains, time per step (ratio: the long chain's to the short one's)",
                "us/step");
    printBase(&chains[0], 1e6);
    printCompared(&chains[1], &chains[0], 1e6, 1.10, "linear", 0);
    if (judging) {
        double wholeChain = median(chains[1].wall) * 1000.0;
        printf("  whole chain of 1000 steps: %.2f s wall (target <%d s, met: %s)\n", wholeChain,
               CHAIN_BOUND_SECONDS, wholeChain < CHAIN_BOUND_SECONDS && !chains[1].failures ? "yes" : "NO");
    }
    if (chains[0].peakKiB > 0 && chains[1].peakKiB > 0) {
        printf("  memory: %ld KiB after %ld steps, %ld KiB after 1000 steps", chains[0].peakKiB,
               chainShort, chains[1].peakKiB);
        if (judging)
            printf(" (%s)", chains[1].peakKiB <= chains[0].peakKiB + 64 ? "flat" : "GROWS");
        printf("\n");
    }

    printLoad("at end");
    if (failedRows > 0) {
        fprintf(stderr, "bench: some programs did not run to a clean end\n");
        return 1;
    }
    return 0;
}
